/*
 * Keeps the process's one RunState as a function-local static; ResetRunState overwrites it with a
 * default RunState.
 */
#include "runtime/run_state.h"

RunState& CurrentRun() {
  static RunState state;
  return state;
}

void ResetRunState() { CurrentRun() = RunState{}; }
