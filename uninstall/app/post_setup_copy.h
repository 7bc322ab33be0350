#pragma once
// After setup: the settings file that the installer carries beside itself is copied into the
// current directory, unless the user already has one in the data folder.
#include "platform/utf16.h"

void CopyPostSetupFiles();
// False only when the installer's path is known but no file of that name lies beside it.
bool CopyFromInstallerFolder(const WChar* name);
