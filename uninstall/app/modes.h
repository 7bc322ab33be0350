#pragma once

// Setup mode: the settings dialog and, when it was confirmed, what follows it.
void RunSetupMode();
// Uninstall mode: the uninstall procedure.
void RunUninstall();
