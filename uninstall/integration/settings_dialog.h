#pragma once
// The integration settings dialog "SETUPDLG", run modally with no owner.
#include <cstdint>

// 1 when the user confirmed and the integration was applied, 0 when cancelled, -1 when the
// dialog could not be shown.
intptr_t RunSettingsDialog();
