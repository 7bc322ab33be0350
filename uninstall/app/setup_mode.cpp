#include "app/setup_mode.h"

#include <iterator>

#include "app/completion_dialog.h"
#include "app/post_setup_copy.h"
#include "common/file_ops.h"
#include "common/paths.h"
#include "common/process_rights.h"
#include "common/strings.h"
#include "common/system_version.h"
#include "integration/settings_dialog.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/modules.h"
#include "platform/process_start.h"
#include "platform/shell_open.h"
#include "platform/win_constants.h"
#include "runtime/message_box.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"

namespace {
// Elevated, the shell would open the folder with a verb that the user's own classes may define,
// and the group may be the user's: Explorer of the Windows folder (which holds the system folder)
// is started with it instead, and only for a plain folder, no link. The group's name has no
// extension, so a file put in its place since would not be run either.
void ShowProgramGroup(const WChar* group) {
  if (!RunsElevated()) {
    platform::ShellOpen(nullptr, u"open", group, nullptr, u"", win::kSwShowNormal);
    return;
  }
  uint32_t attributes = GetAttributes(group);
  if (attributes == win::kInvalidFileAttributes || !(attributes & win::kFileAttributeDirectory) ||
      (attributes & win::kFileAttributeReparsePoint))
    return;
  WChar explorer[kPathCapacity];
  uint32_t length = platform::SystemFolder(explorer, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return;
  RemoveName(explorer);
  JoinPath(explorer, u"explorer.exe", explorer, kPathCapacity);
  WChar command[2 * kPathCapacity + 8];
  CopyText(command, u"\"", std::size(command));
  AppendText(command, explorer, std::size(command));
  AppendText(command, u"\" \"", std::size(command));
  AppendText(command, group, std::size(command));
  AppendText(command, u"\"", std::size(command));
  platform::StartProcess(command, false, 0, win::kSwShowNormal);
}
}  // namespace

void RunSetupMode() { RunSetupSteps(RunSettingsDialog); }

void RunSetupSteps(intptr_t (*settingsDialog)()) {
  // -1 is a dialog that could not be shown: nothing was confirmed.
  if (settingsDialog() <= 0) return;
  const RunState& run = CurrentRun();
  CopyPostSetupFiles();
  if (!run.MsiMode) {
    platform::RunModalDialog(Resources().ResourceInstance, u"DONEDLG", nullptr, CompletionDialogProc, 0);
    if (IsWow64() && !run.SilentMode)
      ShowMessage(nullptr, GetString(IDS_WARN32BIT), GetString(IDS_UNINSTTITLE), win::kMbIconInformation);
  }
  const WChar* group = Process().ProgramGroupPath;
  if (group[0] && !run.SilentMode && !run.MsiMode && !run.NoExplorer && FileExists(group)) ShowProgramGroup(group);
}
