#include "app/post_setup_copy.h"

#include "common/file_ops.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "settings/data_folder.h"

void CopyPostSetupFiles() { CopyFromInstallerFolder(u"norvex.ini"); }

bool CopyFromInstallerFolder(const WChar* name) {
  WChar existing[kPathCapacity];
  GetUserDataFolder(existing, kPathCapacity, false);
  JoinPath(existing, name, existing, kPathCapacity);
  if (FileExists(existing)) return true;
  WChar installer[kPathCapacity];
  uint32_t length = platform::ReadEnvironmentVariable(u"sfxname", installer, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return true;  // absent, empty, or too long to name a file
  ReplaceName(installer, name, kPathCapacity);
  if (!FileExists(installer)) return false;
  // Into the current directory, never over a file that is already there.
  CopyNewFile(installer, name);
  return true;
}
