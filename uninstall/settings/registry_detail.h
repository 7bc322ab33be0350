#pragma once
// Pieces of the registry access layer shared between its files.
#include <cstddef>
#include <initializer_list>

#include "settings/registry_access.h"

inline const WChar* OrEmpty(const WChar* s) { return s ? s : u""; }

// Joins the parts into `out`; false, with `out` empty, when they do not fit.
bool JoinText(WChar* out, size_t capacity, std::initializer_list<const WChar*> parts);
// The settings entry name of a value ("HKCU\Setup\ShellExt"), or of a key with an empty name
// ("HKCU\Setup\"). False, with `out` empty, when it does not fit.
bool MakeSettingsName(RegRoot root, const WChar* key, const WChar* name, WChar* out, size_t capacity);
// Whether operations on the key reach the Windows registry: not the product's own keys while a
// settings file serves them, and nothing while its Integration flag is off.
bool ReachesRegistry(RegRoot root, const WChar* key);
// RegCreateKeyExW and RegSetValueExW in the current view, told to the run log: 0 or the Win32
// error (ERROR_INVALID_NAME when the path does not fit).
uint32_t SetKeyValue(RegRoot root, const WChar* key, const WChar* name, uint32_t type, const void* data,
                     uint32_t size);
// Deletes the key at `path` and every key below it, in repeated passes.
void DeleteRegistryTree(RegRoot root, const WChar* path);
