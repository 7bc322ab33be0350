#pragma once
// The program that the executable's entry point runs, and its way out when memory runs out. The
// logic above the platform defines both; the platform only calls them.
#include "platform/modules.h"

int RunProgram(platform::ModuleHandle exeInstance);

// The out-of-memory exit: where the standard library's failed allocations and container growth
// end in the executable, which has no exceptions to carry them.
[[noreturn]] void EndOutOfMemory();
