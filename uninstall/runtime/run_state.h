#pragma once
// The run state of the process, filled by the two switch passes.
#include <cstdint>

#include "platform/utf16.h"

constexpr int kPresetCapacity = 40;

// Exit statuses, in the numbers that installers and deployment tools already act on (the error
// exit ends a run that ran out of memory with 8).
enum ExitStatus : int32_t {
  kExitDone = 0,
  kExitCancelled = 1,         // the settings dialog was cancelled or could not be shown
  kExitDeclined = 1602,       // the user answered no
  kExitFailed = 1603,         // nothing could be done
  kExitRestartNeeded = 3010,  // done; files in use go at the next restart
};

struct RunState {
  bool SilentMode = false;
  bool MsiMode = false;
  bool NoExplorer = false;
  WChar PresetOptions[kPresetCapacity] = {};
  int32_t ExitCode = kExitDone;
};

RunState& CurrentRun();
void ResetRunState();
