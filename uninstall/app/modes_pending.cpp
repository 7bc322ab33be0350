// Setup mode is called through its final name from the entry; its dialogs replace this
// placeholder. Until then setup shows nothing (as a cancelled dialog that wrote nothing).
#include "app/modes.h"

void RunSetupMode() {}
