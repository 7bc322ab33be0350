/*
 * Builds a two-line notice: a completion line, then a translated line that names the executable's
 * path.
 */
#include "app/uninstall_warning.h"

#include "common/exe_path.h"
#include "common/format.h"
#include "common/strings.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/win_constants.h"
#include "runtime/message_box.h"

namespace {
constexpr size_t kWarningCapacity = 512;
}

void ShowUninstallWarning() {
  WChar exePath[kPathCapacity];
  GetExePath(exePath, kPathCapacity);
  WChar text[kWarningCapacity];
  CopyText(text, GetString(IDS_UNINSTALLCOMPLETED), kWarningCapacity);
  AppendText(text, u"\n", kWarningCapacity);
  // The second line is formatted into the room left after the first. For example, with a
  // 40-character first line plus its newline, 471 characters remain.
  size_t used = TextLength(text);
  FormatTranslated(text + used, kWarningCapacity - used, GetString(IDS_UNINSTALLSHOULDDELETE), {exePath});
  ShowMessage(nullptr, text, GetString(IDS_UNINSTALLNVX), win::kMbIconInformation | win::kMbSetForeground);
}
