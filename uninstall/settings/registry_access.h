#pragma once
// Every registry access of the tool. Keys under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are
// relative to "Software\Norvex" (the empty key is that key itself) unless they begin with a
// backslash, which makes them absolute below the root; keys under HKEY_CLASSES_ROOT are used as
// given. While a settings file is loaded, the product's own keys (relative ones, and the
// settings root) are served from it instead, and its Integration flag can keep the registry
// out of reach altogether. Failures are silent: reads give their defaults, writes answer the
// Win32 error, deletions answer nothing. A null value name is the key's default value.
#include <cstddef>
#include <cstdint>

#include "platform/registry.h"
#include "platform/utf16.h"

using platform::RegRoot;
// The settings file's own area (its Global flags), with no registry counterpart.
constexpr RegRoot kSettingsRoot = RegRoot(0);

constexpr size_t kRegPathCapacity = 512;        // composed registry paths
constexpr size_t kSettingsNameCapacity = 1024;  // composed settings entry names

// The registry path of a key, as the operations compose it. False, with `out` empty, when it
// does not fit: no operation then reaches a key other than the one meant.
bool MakeRegPath(RegRoot root, const WChar* key, WChar* out, size_t capacity);
// The registry view (KEY_WOW64_64KEY, or 0 for the program's own), added to the keys opened for
// reading and created for writing; KeyExists, DeleteValue and the deletions of keys stay in the
// program's own view (DeleteKey takes a view of its own). It stays until changed.
void SetRegistryView(uint32_t flags);
uint32_t RegistryView();

// Registry side only, in the current view; null on failure. `error` receives the Win32 result
// (ERROR_INVALID_NAME when the path does not fit).
platform::RegistryKey OpenKeyForRead(RegRoot root, const WChar* key);
platform::RegistryKey CreateKeyForWrite(RegRoot root, const WChar* key, uint32_t& error);
bool CloseKey(platform::RegistryKey key);  // false for null

bool KeyExists(RegRoot root, const WChar* key);
// The value's first four bytes (fewer are zero-extended), whatever its type; `defaultValue` when
// there is no such value, or it is empty or longer than four bytes.
uint32_t ReadDword(RegRoot root, const WChar* key, const WChar* name, uint32_t defaultValue);
// The value's text, cut to `capacity` - 1 characters and terminated; on failure `out` receives
// `defaultText` (null for "") and the result is false. Served from the settings file, or with
// the registry switched off, the result is always true.
bool ReadString(RegRoot root, const WChar* key, const WChar* name, WChar* out, const WChar* defaultText,
                size_t capacity);
// 0 or the Win32 error (ERROR_ACCESS_DENIED without the rights to write there).
uint32_t WriteString(RegRoot root, const WChar* key, const WChar* name, const WChar* text);
uint32_t WriteDword(RegRoot root, const WChar* key, const WChar* name, uint32_t value);
void DeleteValue(RegRoot root, const WChar* key, const WChar* name);
// The key alone: one that has subkeys stays. `view` (KEY_WOW64_64KEY, or 0 for the program's
// own) reaches a key written in the other view.
void DeleteKey(RegRoot root, const WChar* key, uint32_t view = 0);
// The key with everything below it; the root itself is never deleted.
void DeleteKeyTree(RegRoot root, const WChar* key);

uint32_t ReadDwordHKCU(const WChar* key, const WChar* name, uint32_t defaultValue);
bool ReadStringHKCU(const WChar* key, const WChar* name, WChar* out, const WChar* defaultText,
                    size_t capacity);
uint32_t WriteStringHKCU(const WChar* key, const WChar* name, const WChar* text);
uint32_t WriteDwordHKCU(const WChar* key, const WChar* name, uint32_t value);
void DeleteValueHKCU(const WChar* key, const WChar* name);

// The registry view back to the program's own and the settings file hooks to the default, as in
// a new process.
void ResetRegistryAccess();
