/*
 * Maps the portable registry API onto the advapi32 calls. Each function returns the system's error
 * code as uint32_t. Open and create store a null key on failure, so callers never keep a stale
 * one. Keys from open or create are closed with CloseRegistryKey; the roots from RootKey are
 * constants and are never opened.
 */
#include "platform/registry.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {
HKEY Key(RegistryKey key) { return static_cast<HKEY>(key); }
}  // namespace

RegistryKey RootKey(RegRoot root) {
  // Casting through LONG before ULONG_PTR sign-extends the value to pointer width, in the same way
  // the system's predefined keys are defined. For example, 0x80000002 becomes 0xFFFFFFFF80000002
  // on 64-bit.
  return reinterpret_cast<RegistryKey>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

uint32_t OpenRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result) {
  HKEY key = nullptr;
  LONG r = ::RegOpenKeyExW(Key(parent), Wide(subKey), 0, access, &key);
  *result = r == ERROR_SUCCESS ? key : nullptr;
  return uint32_t(r);
}

uint32_t CreateRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result,
                           uint32_t* disposition) {
  HKEY key = nullptr;
  DWORD how = 0;
  LONG r = ::RegCreateKeyExW(Key(parent), Wide(subKey), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             &key, &how);
  *result = r == ERROR_SUCCESS ? key : nullptr;
  // disposition is optional. It reports whether the key was created or already existed.
  if (disposition) *disposition = how;
  return uint32_t(r);
}

uint32_t CloseRegistryKey(RegistryKey key) { return uint32_t(::RegCloseKey(Key(key))); }

uint32_t QueryRegistryValue(RegistryKey key, const WChar* name, uint32_t* type, void* data, uint32_t* size) {
  // Either pointer may be null. size carries the buffer size in and the value's size out, so null
  // data with a size reads only the length.
  DWORD t = 0, n = size ? *size : 0;
  LONG r = ::RegQueryValueExW(Key(key), Wide(name), nullptr, type ? &t : nullptr, static_cast<BYTE*>(data),
                              size ? &n : nullptr);
  if (type) *type = t;
  if (size) *size = n;
  return uint32_t(r);
}

uint32_t SetRegistryValue(RegistryKey key, const WChar* name, uint32_t type, const void* data,
                          uint32_t size) {
  return uint32_t(::RegSetValueExW(Key(key), Wide(name), 0, type, static_cast<const BYTE*>(data), size));
}

uint32_t DeleteRegistryValue(RegistryKey key, const WChar* name) {
  return uint32_t(::RegDeleteValueW(Key(key), Wide(name)));
}

uint32_t DeleteRegistryKey(RegistryKey parent, const WChar* subKey) {
  return uint32_t(::RegDeleteKeyW(Key(parent), Wide(subKey)));
}

// Looked up at run time: 32-bit Windows XP lacks it, and an import would keep the program from
// starting there. That system has one view, which RegDeleteKeyW serves.
uint32_t DeleteRegistryKeyInView(RegistryKey parent, const WChar* subKey, uint32_t view) {
  using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  HMODULE advapi = ::GetModuleHandleW(L"advapi32");
  auto fn = advapi ? reinterpret_cast<RegDeleteKeyExFn>(
                         reinterpret_cast<void*>(::GetProcAddress(advapi, "RegDeleteKeyExW")))
                   : nullptr;
  // Without RegDeleteKeyExW, the view argument is ignored.
  if (!fn) return uint32_t(::RegDeleteKeyW(Key(parent), Wide(subKey)));
  return uint32_t(fn(Key(parent), Wide(subKey), view, 0));
}

uint32_t EnumRegistryKey(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength) {
  // nameLength goes in as the buffer's capacity in characters and comes back as the name's length
  // without the terminator.
  DWORD n = *nameLength;
  LONG r = ::RegEnumKeyExW(Key(key), index, Wide(name), &n, nullptr, nullptr, nullptr, nullptr);
  *nameLength = n;
  return uint32_t(r);
}

uint32_t EnumRegistryValue(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength) {
  DWORD n = *nameLength;
  LONG r = ::RegEnumValueW(Key(key), index, Wide(name), &n, nullptr, nullptr, nullptr, nullptr);
  *nameLength = n;
  return uint32_t(r);
}
}  // namespace platform
