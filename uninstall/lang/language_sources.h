#pragma once
// Where the language file and the language resource library are found, and loading them.
#include <cstddef>

#include "platform/modules.h"
#include "platform/utf16.h"

// out := path, or the file of the same name in the configured language folder when it holds one.
void FindInLanguageFolder(const WChar* path, WChar* out, size_t capacity);
// A document that is opened through the shell or HTML Help, both of which can run programs:
// FindInLanguageFolder when not elevated; elevated, out := path (the language folder is the
// user's to change).
void FindDocumentInLanguageFolder(const WChar* path, WChar* out, size_t capacity);
// The library "nvxlng.dll" beside path (the executable when null), or the language folder's,
// loaded as data and image resource: never as a program, whatever the system's version.
void LoadResourceLibrary(platform::ModuleHandle exeInstance, const WChar* path);
void FreeResourceLibrary();
void InitLanguage(const WChar* fileName);
