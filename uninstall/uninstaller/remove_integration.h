#pragma once

// Undoes what setup wrote into the registry and the shell: associations and New-menu entries,
// the shell extension, the shortcuts, the program identifiers and the user's settings, and
// outside the installer-driven mode the uninstall entry and the application path.
void RemoveIntegration();
