#pragma once
// Explorer's New-menu entries of the NVX and ZIP archive types, and the empty-archive templates
// they copy, written beside this tool.
#include "platform/utf16.h"

// The key of an extension's entry: "<extension>\ShellNew" into kPathCapacity characters.
void ShellNewKey(const WChar* extension, WChar* out);
// Whether an associated extension gets the archiver's entry: only with the shell extension, and
// for the NVX and ZIP rows only while their context items "NewNVX" / "NewZIP" are on.
bool NewWanted(bool shellExt, bool isNvxRow, bool isZipRow);
// Puts the archiver's entry in place of the extension's; the template is rewritten only when it
// is missing or of another length.
void InstallShellNew(const WChar* extension, bool isNvxRow);
// Gives back the entry saved at take-over; without a prior key (`exist` false) the ShellNew key
// goes.
void RestoreShellNew(const WChar* extension, bool exist);
