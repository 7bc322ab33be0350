/*
 * Finds the per-user data folder in three steps. A registry folder is used if it exists, else the
 * default under application data (made on request), else the executable's own folder.
 */
#include "settings/data_folder.h"

#include "common/exe_path.h"
#include "common/file_ops.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/shell_folders.h"
#include "settings/direct_read.h"

bool GetDefaultDataFolder(WChar* dest, size_t n, bool create) {
  if (n == 0) return false;
  dest[0] = 0;
  WChar appData[platform::kShellPathCapacity];
  if (!platform::GetSpecialFolderPath(platform::kCsidlAppData, appData) || appData[0] == 0) return false;
  CopyText(dest, appData, n);
  AddTrailingSlash(dest, n);
  AppendText(dest, u"Norvex", n);
  if (FileExists(dest)) return true;
  return create && MakeDir(dest) == kMakeDirDone;
}

void GetUserDataFolder(WChar* dest, size_t n, bool create) {
  if (n == 0) return;
  // The byte limit (n - 1) * sizeof(WChar) leaves room for the terminator: with n = 260, at most
  // 518 bytes are read.
  ReadUserTextDirect(u"Software\\Norvex\\Paths", u"AppData", dest, n, (n - 1) * sizeof(WChar));
  if (dest[0] != 0 && FileExists(dest)) return;
  if (GetDefaultDataFolder(dest, n, create)) return;
  // The last fallback: the executable's path with its file name removed.
  GetExePath(dest, n);
  RemoveName(dest);
}
