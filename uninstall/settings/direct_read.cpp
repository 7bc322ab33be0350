/*
 * Reads one text value from HKEY_CURRENT_USER with its own open, query and close, asking only for
 * query rights.
 */
#include "settings/direct_read.h"

#include "platform/registry.h"
#include "platform/win_constants.h"

bool ReadUserTextDirect(const WChar* key, const WChar* name, WChar* out, size_t capacity, size_t byteLimit) {
  if (capacity == 0) return false;
  // out is cleared first so that each early return leaves it empty.
  out[0] = 0;
  platform::RegistryKey handle = nullptr;
  if (platform::OpenRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser), key, win::kKeyQueryValue,
                                &handle) != win::kErrorSuccess)
    return false;
  size_t room = (capacity - 1) * sizeof(WChar);
  // size is the smaller of the caller's limit and the room before the last unit: capacity 10 and
  // byteLimit 100 give 18 bytes.
  uint32_t size = uint32_t(byteLimit < room ? byteLimit : room);
  uint32_t result = platform::QueryRegistryValue(handle, name, nullptr, out, &size);
  platform::CloseRegistryKey(handle);
  if (result != win::kErrorSuccess) {
    out[0] = 0;
    return false;
  }
  // size holds the bytes read, so dividing by the unit size indexes the unit after the data. For
  // example, 10 bytes end the text at out[5], and a value stored without a terminator still gets
  // one.
  out[size / sizeof(WChar)] = 0;
  return true;
}
