#pragma once
#include "platform/modules.h"
#include "platform/program.h"

// The process entry: start-up, the chosen mode, release. Returns the exit status.
int RunEntry(platform::ModuleHandle exeInstance);

// The whole process: the entry, then the release of the process-wide objects. Returns the exit
// status; an error exit on the way releases them too and ends the process with its code.
int RunProcess(platform::ModuleHandle exeInstance, int (*entry)(platform::ModuleHandle) = RunEntry);
