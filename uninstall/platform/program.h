#pragma once
// The program that the executable's entry point runs. The logic above the platform defines it;
// the entry point only hands over the module and returns the exit status.
#include "platform/modules.h"

int RunProgram(platform::ModuleHandle exeInstance);
