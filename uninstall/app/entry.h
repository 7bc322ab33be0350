#pragma once
#include "platform/modules.h"

// The process entry: start-up, the chosen mode, release. Returns the exit status.
int RunEntry(platform::ModuleHandle exeInstance);
