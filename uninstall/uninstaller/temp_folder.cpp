/*
 * Finds the folder for temporary files: the user's setting, with environment variables expanded,
 * is used when it names something that exists; otherwise the system's temporary folder is used.
 */
#include "uninstaller/temp_folder.h"

#include "common/file_ops.h"
#include "common/paths.h"
#include "common/strings.h"
#include "platform/environment.h"
#include "platform/path_queries.h"
#include "settings/registry_access.h"

void GetTempFolder(WChar* out, size_t capacity, bool acceptEmpty) {
  if (capacity == 0) return;
  ReadStringHKCU(u"Paths", u"TempFolder", out, u"", capacity);
  WChar expanded[kPathCapacity];
  uint32_t needed = platform::ExpandEnvironmentText(out, expanded, kPathCapacity);
  // The expansion replaces the setting only when it fit (needed counts the terminator); otherwise
  // the raw text is tried.
  if (needed != 0 && needed <= kPathCapacity) CopyText(out, expanded, capacity);
  if (out[0] != 0 && FileExists(out)) {
    AddTrailingSlash(out, capacity);
    return;
  }
  // Without acceptEmpty, an unset setting falls through to the system folder.
  if (out[0] == 0 && acceptEmpty) return;
  uint32_t limit = capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(capacity);
  uint32_t length = platform::TempFolderPath(limit, out);
  if (length == 0 || length >= limit)
    out[0] = 0;
  else
    AddTrailingSlash(out, capacity);
}
