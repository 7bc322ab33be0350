#pragma once

// Tells the user that uninstalling finished but the executable could not delete itself.
void ShowUninstallWarning();
