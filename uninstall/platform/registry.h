#pragma once
// The registry calls of the system. Every call reports through its result: the Win32 error, or
// 0 (ERROR_SUCCESS); the thread's last error is not part of the contract.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using RegistryKey = void*;  // an HKEY

// The predefined keys, by the handle values of HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE.
enum class RegRoot : uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
};
// The handle of a predefined key; any other value gives a handle that every call rejects
// with ERROR_INVALID_HANDLE.
RegistryKey RootKey(RegRoot root);

// RegOpenKeyExW. `access` is a KEY_* mask; KEY_WOW64_64KEY / KEY_WOW64_32KEY pick the registry
// view of a 32-bit process on 64-bit Windows (the 32-bit view when neither is given) and are
// ignored elsewhere. A null or empty subKey opens a new handle to `parent` itself.
uint32_t OpenRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result);
// RegCreateKeyExW with REG_OPTION_NON_VOLATILE, no class and default security: opens the key,
// creating it and any missing keys above it. `disposition` (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
uint32_t CreateRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result,
                           uint32_t* disposition);
// RegCloseKey. Closing a predefined key succeeds and does nothing.
uint32_t CloseRegistryKey(RegistryKey key);

// RegQueryValueExW. A null or empty name is the key's default value. `type` and `data` may be
// null; `size` is the capacity of `data` in bytes on entry (required when `data` is given) and
// the size of the value on return. A value larger than `size` gives ERROR_MORE_DATA with the
// size needed; `data` is then left as it was.
uint32_t QueryRegistryValue(RegistryKey key, const WChar* name, uint32_t* type, void* data, uint32_t* size);
// RegSetValueExW: stores `size` bytes as given; REG_SZ data should include its terminator.
uint32_t SetRegistryValue(RegistryKey key, const WChar* name, uint32_t type, const void* data, uint32_t size);
// RegDeleteValueW.
uint32_t DeleteRegistryValue(RegistryKey key, const WChar* name);

// RegDeleteKeyW: deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some), in
// the process's own registry view.
uint32_t DeleteRegistryKey(RegistryKey parent, const WChar* subKey);
// RegDeleteKeyExW: the same in the view given by KEY_WOW64_64KEY or KEY_WOW64_32KEY; where
// the system lacks it (32-bit Windows XP, one view) RegDeleteKeyW.
uint32_t DeleteRegistryKeyInView(RegistryKey parent, const WChar* subKey, uint32_t view);

// RegEnumKeyExW without class or time: the name of the subkey at `index`. `nameLength` is the
// capacity of `name` in characters on entry and the length copied (without terminator) on
// success; a name that does not fit with its terminator gives ERROR_MORE_DATA, the end of the
// list ERROR_NO_MORE_ITEMS.
uint32_t EnumRegistryKey(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength);
// RegEnumValueW without type or data: the name of the value at `index` (the default value's is
// empty); needs KEY_QUERY_VALUE. `nameLength` as for EnumRegistryKey.
uint32_t EnumRegistryValue(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength);
}  // namespace platform
