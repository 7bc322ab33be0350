#include "app/entry.h"

#include "app/command_line.h"
#include "app/run_state.h"
#include "lang/string_lookup.h"

int RunEntry(platform::ModuleHandle exeInstance) {
  Resources().ExeInstance = exeInstance;
  Resources().ResourceInstance = exeInstance;
  bool setupRequested = false, uninstallRequested = false;
  ParseRunMode(setupRequested, uninstallRequested);
  return CurrentRun().ExitCode;
}
