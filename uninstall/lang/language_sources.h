#pragma once
// Where the language file and the language resource library are found, and loading them.
#include <cstddef>

#include "platform/modules.h"
#include "platform/utf16.h"

// out := path, or the file of the same name in the configured language folder when it holds one.
void FindInLanguageFolder(const WChar* path, WChar* out, size_t capacity);
void LoadResourceLibrary(platform::ModuleHandle exeInstance, const WChar* path);
void FreeResourceLibrary();
void InitLanguage(const WChar* fileName);
