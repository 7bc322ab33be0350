#pragma once
#include "platform/utf16.h"

namespace platform {
// CSIDL values of the shell folders the system uses.
enum Csidl : int {
  kCsidlPrograms = 0x02,
  kCsidlStartMenu = 0x0B,
  kCsidlDesktopDirectory = 0x10,
  kCsidlCommonStartMenu = 0x16,
  kCsidlCommonPrograms = 0x17,
  kCsidlCommonDesktopDirectory = 0x19,
  kCsidlAppData = 0x1A,
};

constexpr int kShellPathCapacity = 260;  // MAX_PATH: what the shell writes at most

// SHGetFolderPathW(no window, csidl, no token, SHGFP_TYPE_CURRENT, out): out holds at least
// kShellPathCapacity characters. False when the shell has no such folder.
bool GetFolderPath(int csidl, WChar* out);
// SHGetSpecialFolderLocation, then SHGetPathFromIDListW into out (kShellPathCapacity characters);
// the item list is freed through the shell's allocator in every case. False when either fails.
bool GetSpecialFolderPath(int csidl, WChar* out);
}  // namespace platform
