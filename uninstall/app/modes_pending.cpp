// The two modes are called through their final names from the entry; their dialogs and the
// uninstall procedure replace these placeholders. Until then setup shows nothing (as a cancelled
// dialog that wrote nothing) and uninstall removes nothing.
#include "app/modes.h"

void RunSetupMode() {}
void RunUninstall() {}
