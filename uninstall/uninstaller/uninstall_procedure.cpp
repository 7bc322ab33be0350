// Uninstall mode: after the user confirms, the integration goes, then the listed files, and a
// command interpreter left running removes the executable and its folder once this process has ended.
#include <cstdio>

#include "common/exe_path.h"
#include "common/file_ops.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/process_rights.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "integration/shortcuts.h"
#include "lang/language_sources.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/environment.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/path_queries.h"
#include "platform/process_start.h"
#include "platform/win_constants.h"
#include "runtime/message_box.h"
#include "runtime/run_state.h"
#include "uninstaller/list_removal.h"
#include "uninstaller/remove_integration.h"
#include "uninstaller/self_removal.h"
#include "uninstaller/temp_folder.h"
#include "uninstaller/uninstall_list.h"
#include "uninstaller/uninstall_procedure.h"

namespace {
constexpr size_t kSavedTextCapacity = 256;
constexpr size_t kListErrorCapacity = 200;
constexpr WChar kBrowserDataFolder[] = u"Norvex.exe.WebView2";
// Only a folder of this name is ever scheduled for removal at the restart.
constexpr WChar kProductFolderName[] = u"Norvex";

// The executable's folder, with a trailing backslash, into installFolder. False when the path
// has no folder.
bool FindInstallFolder(const WChar* exePath, WChar* installFolder) {
  CopyText(installFolder, exePath, kPathCapacity);
  WChar* cut = nullptr;
  for (WChar* p = installFolder; *p; ++p)
    if (*p == u'\\') cut = p;
  if (!cut) return false;
  if (cut > installFolder && cut[-1] == u':')
    cut[1] = 0;  // a drive root keeps its backslash
  else
    *cut = 0;
  return true;
}

void ShowListError() {
  WChar text[kListErrorCapacity];
  FormatTranslated(text, kListErrorCapacity, GetString(IDS_CANNOTOPENLIST), {kUninstallListName});
  ShowMessage(nullptr, text, GetString(IDS_UNINSTALLNVX), win::kMbIconError | win::kMbSetForeground);
}

// The help viewer's index files, made beside the help file when it was opened.
void DeleteHelpIndexes() {
  for (const WChar* name : {u"norvex.gid", u"norvex.fts"}) {
    platform::ChangeAttributes(name, 0);
    RemoveFile(name);
  }
}

// What the archiver's browser control left in its temporary folder; only the user's own: the
// setting that names the folder is the user's to change, and LocalSystem has no user whose data
// it could be.
void RemoveBrowserData(const WChar* tempFolder) {
  if (tempFolder[0] == 0 || RunsAsLocalSystem()) return;
  WChar own[kPathCapacity];
  uint32_t length = platform::TempFolderPath(kPathCapacity, own);
  if (length == 0 || length >= kPathCapacity) return;
  AddTrailingSlash(own, kPathCapacity);
  if (CompareNoCase(own, tempFolder) != 0) return;
  WChar folder[kPathCapacity];
  JoinPath(tempFolder, kBrowserDataFolder, folder, kPathCapacity);
  if (FileExists(folder)) RemoveFolderTree(folder);
}

}  // namespace

void RunUninstall() {
  RunState& run = CurrentRun();
  WChar exePath[kPathCapacity], installFolder[kPathCapacity];
  GetExePath(exePath, kPathCapacity);
  if (!FindInstallFolder(exePath, installFolder)) {
    run.ExitCode = kExitFailed;
    return;
  }
  // The list and the help indexes are named relative to the installation folder; if it cannot
  // be entered they would be taken from another folder.
  bool entered = platform::ChangeCurrentDirectory(installFolder);
  if (!entered) LogFailure("SetCurrentDirectoryW", platform::LastError(), "entering ", {installFolder});
  AddTrailingSlash(installFolder, kPathCapacity);

  if (!run.SilentMode &&
      ShowMessage(nullptr, GetString(IDS_CONTINUEUNINSTALL), GetString(IDS_UNINSTALLNVX),
                  win::kMbYesNo | win::kMbIconQuestion | win::kMbSetForeground) != win::kIdYes) {
    run.ExitCode = kExitDeclined;
    return;
  }

  std::FILE* list = entered ? OpenStream(kUninstallListName, u"rb") : nullptr;
  if (!list) {
    if (entered) LogFailure("_wfsopen", platform::LastError(), "opening ", {installFolder, kUninstallListName});
    ShowListError();
    run.ExitCode = kExitFailed;
    return;
  }
  // The language library goes before the files do; from then on only these texts are shown.
  WChar restartText[kSavedTextCapacity], caption[kSavedTextCapacity];
  GetStringTo(IDS_REBOOTREQUIRED, restartText, kSavedTextCapacity);
  GetStringTo(IDS_UNINSTALLNVX, caption, kSavedTextCapacity);
  // Found now: the removal of the integration deletes the setting that may name it.
  WChar tempFolder[kPathCapacity];
  GetTempFolder(tempFolder, kPathCapacity, false);

  RemoveIntegration();
  FreeResourceLibrary();
  if (run.MsiMode) {
    CloseStream(list);
    return;
  }

  DeleteHelpIndexes();
  bool restartNeeded = false;
  RemoveListedEntries(list, installFolder, PointToName(exePath), restartNeeded);
  CloseStream(list);
  RemoveFile(kUninstallListName);
  RemoveBrowserData(tempFolder);

  WChar installDir[kPathCapacity] = {};
  uint32_t length = platform::ReadCurrentDirectory(kPathCapacity, installDir);
  if (length == 0 || length >= kPathCapacity) installDir[0] = 0;
  if (restartNeeded) run.ExitCode = kExitRestartNeeded;
  if (restartNeeded && !run.SilentMode) {
    ShowMessage(nullptr, restartText, caption, win::kMbIconInformation | win::kMbSetForeground);
    if (CompareNoCase(PointToName(installDir), kProductFolderName) == 0)
      DeleteAtRestart(installDir);
  }
  // The interpreter must not hold the folder it removes as its current directory.
  platform::ChangeCurrentDirectory(u"..");
  StartSelfRemoval(exePath, installDir, run.SilentMode);
}
