// Placeholder until the settings dialog arrives: setup shows nothing and goes no further, as if
// the dialog had not been confirmed.
#include "integration/settings_dialog.h"

intptr_t RunSettingsDialog() { return 0; }
