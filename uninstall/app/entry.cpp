#include "app/entry.h"

#include "app/command_line.h"
#include "app/process_state.h"
#include "app/setup_mode.h"
#include "common/error_handler.h"
#include "lang/language_sources.h"
#include "lang/string_lookup.h"
#include "platform/gdi.h"
#include "platform/process.h"
#include "platform/win_constants.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "runtime/system_libraries.h"
#include "uninstaller/uninstall_procedure.h"

namespace {
constexpr int kBoldFontHeight = -12;

void LoadAppIcon() {
  const auto& r = Resources();
  auto& process = Process();
  process.AppIcon = platform::LoadIconResource(r.ResourceInstance, u"NVXICON");
  if (!process.AppIcon && r.ResourceInstance != r.ExeInstance)
    process.AppIcon = platform::LoadIconResource(r.ExeInstance, u"NVXICON");
}
}  // namespace

int RunEntry(platform::ModuleHandle exeInstance) {
  HardenDllSearchPath(true);
  LoadResourceLibrary(exeInstance, nullptr);
  InitLanguage(u"uninstall.lng");

  bool setupRequested = false, uninstallRequested = false;
  ParseRunMode(setupRequested, uninstallRequested);
  LogRunStart(setupRequested, uninstallRequested);
  // Each mode loads only what it uses: the switches that end at once (/wait, /warning) nothing,
  // uninstalling COM alone (the system version query), setup OLE and what its dialogs show.
  // Uninstalling makes no shortcut and no dialog: its apartment needs no window, so a silent run
  // never waits for the desktop to be there.
  bool oleStarted = setupRequested;
  bool comStarted = !setupRequested && uninstallRequested;
  if (oleStarted) platform::OleStart();
  if (comStarted) platform::ComStart();
  platform::ModuleHandle richEdit = nullptr;
  if (setupRequested) {
    richEdit = LoadSystemLibrary(u"riched20.dll");
    LoadAppIcon();
    Process().BoldFont =
        platform::CreateFontOf(ScaleByDpi(kBoldFontHeight), win::kFwBold, u"MS Shell Dlg");
  }
  if (setupRequested) RunSetupMode();
  if (uninstallRequested) RunUninstall();

  if (richEdit) platform::UnloadModule(richEdit);
  if (oleStarted) platform::OleStop();
  if (comStarted) platform::ComStop();
  if (Process().BoldFont) platform::DeleteGdiObject(Process().BoldFont);
  return CurrentRun().ExitCode;
}

int RunProcess(platform::ModuleHandle exeInstance, int (*entry)(platform::ModuleHandle)) {
  // An error exit ends the process where it happens, after this release.
  ErrorHandler::SetExitSteps(ReleaseProcessObjects);
  int status = entry(exeInstance);
  ErrorHandler::SetExitSteps(nullptr);
  ReleaseProcessObjects();
  LogRunEnd(status);
  return status;
}

int RunProgram(platform::ModuleHandle exeInstance) { return RunProcess(exeInstance); }
