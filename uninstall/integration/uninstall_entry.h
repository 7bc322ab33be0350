#pragma once
// The entry through which Windows lists the archiver under installed programs.
#include <cstddef>

#include "platform/utf16.h"

void WriteUninstallEntry();
// Appends the version description ("6.20 beta 3 (32-bit)") to `text`, after a blank when it is
// not empty, within `capacity`.
void ComposeDisplayName(WChar* text, size_t capacity);
