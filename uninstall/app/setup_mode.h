#pragma once
#include <cstdint>

// Setup mode after the switches: the settings dialog through settingsDialog and, when it was
// confirmed, the post-setup copy, the completion dialog, the WOW64 notice and the program group.
void RunSetupSteps(intptr_t (*settingsDialog)());

// Setup mode: the settings dialog and, when it was confirmed, what follows it.
void RunSetupMode();
