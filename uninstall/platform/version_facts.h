#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct OsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platformId = 0;
  uint32_t servicePackMajor = 0;
};

// GetVersionExW into an OSVERSIONINFOEXW. On failure v is left as it was and false returned.
bool QueryOsVersion(OsVersion& v);

enum class Wow64Answer {
  Unavailable,  // kernel32 has no IsWow64Process (older systems)
  Failed,       // the call failed
  No,
  Yes,
};
// Looks up IsWow64Process in kernel32 at run time and asks it about the current process.
Wow64Answer QueryWow64Process();

// The WMI query "SELECT * FROM Win32_OperatingSystem" in ROOT\CIMV2: appends the "Name" of each
// object that holds a string name. False when a step before the enumeration failed (nothing
// appended). COM must be initialised on the calling thread.
bool QueryOperatingSystemNames(std::vector<std::u16string>& names);
}  // namespace platform
