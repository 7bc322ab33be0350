#pragma once
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using ModuleHandle = void*;  // an HINSTANCE / HMODULE

// GetModuleHandleW(NULL): the executable's own module.
ModuleHandle ExecutableModule();
// GetModuleFileNameW: characters copied without terminator; capacity when cut, in which case the
// text may be left unterminated (Wine does so, Windows since Vista terminates it); 0 on failure.
uint32_t ModuleFileName(ModuleHandle module, WChar* dest, uint32_t capacity);
// LoadStringW: characters copied without terminator (cut to capacity - 1), 0 when the module has
// no such string.
int LoadStringFrom(ModuleHandle module, uint32_t id, WChar* dest, int capacity);

// LoadLibraryW of a full path; null on failure.
ModuleHandle LoadLibraryAt(const WChar* path);
// LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE), the data
// file flag alone where the pair is refused (ERROR_INVALID_PARAMETER): resources only, no code runs.
ModuleHandle LoadLibraryAsData(const WChar* path);
// FreeLibrary.
bool UnloadModule(ModuleHandle module);
// FindResourceW(module, name, type) != NULL; type is a numeric resource type (RT_DIALOG = 5).
bool HasResource(ModuleHandle module, const WChar* name, uint32_t type);
// GetSystemDirectoryW: characters copied without terminator, the size needed when the buffer is
// too small, 0 on failure.
uint32_t SystemFolder(WChar* dest, uint32_t capacity);
// SetDllDirectoryW looked up in kernel32 at run time (older systems lack it), called with folder
// (null restores the default search). False when the function is missing.
bool SetDllDirectoryIfPresent(const WChar* folder);
// SetDefaultDllDirectories looked up in kernel32 at run time (Windows 8, and 7 and Vista with
// their updates), called with flags. False when the function is missing or fails.
bool SetDefaultDllDirectoriesIfPresent(uint32_t flags);
// GetProcAddress: the entry of an exported function, null when the module has none.
void* FindProcedure(ModuleHandle module, const char* name);
}  // namespace platform
