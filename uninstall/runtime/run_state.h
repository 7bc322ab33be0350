#pragma once
// The run state of the process, filled by the two switch passes.
#include <cstdint>

#include "platform/utf16.h"

constexpr int kPresetCapacity = 40;

struct RunState {
  bool SilentMode = false;
  bool MsiMode = false;
  bool NoExplorer = false;
  WChar PresetOptions[kPresetCapacity] = {};
  int32_t ExitCode = 0;
};

RunState& CurrentRun();
void ResetRunState();
