// Uninstall mode is called through its final name from the entry; the uninstall procedure
// replaces this placeholder. Until then uninstall removes nothing.
#include "app/modes.h"

void RunUninstall() {}
