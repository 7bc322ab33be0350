#pragma once

// Uninstall mode: the confirmation, the removal of the integration and of the listed files, and
// the start of the self-removal.
void RunUninstall();
