#pragma once
#include "platform/modules.h"
#include "platform/program.h"

// The process entry: start-up, the chosen mode, release. Returns the exit status.
int RunEntry(platform::ModuleHandle exeInstance);

// The whole process: the entry, an NVX_EXIT that reaches it ending the run with its code, then
// the release of the process-wide objects. Returns the exit status.
int RunProcess(platform::ModuleHandle exeInstance, int (*entry)(platform::ModuleHandle) = RunEntry);
