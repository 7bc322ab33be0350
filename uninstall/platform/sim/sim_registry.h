#pragma once
// The simulated registry, for tests. Paths here name keys where they are stored, outside any
// registry view: "HKLM\Software\Wow6432Node\Norvex" is where the 32-bit program's
// HKEY_LOCAL_MACHINE\Software\Norvex lands on 64-bit Windows. "HKCR\" stands for
// "HKLM\Software\Classes\" (as Wine keeps it: per-user classes are not merged in). Keys that
// both views share are symbolic links, followed on the way.
//
// The registry is laid out on first use after sim::Reset(), with the 32-bit view of a 64-bit
// machine when machine().os.wow64 is set: change os.wow64 before any registry call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim.h"

namespace sim {
struct RegValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
  friend bool operator==(const RegValue&, const RegValue&) = default;
};
RegValue StringValue(std::u16string_view text, uint32_t type = 1);  // REG_SZ with its terminator
RegValue DwordValue(uint32_t value);

void AddRegistryKey(std::u16string_view path);  // with any missing keys above it
void PutRegistryValue(std::u16string_view path, std::u16string_view name, const RegValue& value);
bool RegistryKeyExists(std::u16string_view path);
std::optional<RegValue> GetRegistryValue(std::u16string_view path, std::u16string_view name);
// The text of a REG_SZ or REG_EXPAND_SZ value, up to its terminator.
std::optional<std::u16string> GetRegistryString(std::u16string_view path, std::u16string_view name);
std::optional<uint32_t> GetRegistryDword(std::u16string_view path, std::u16string_view name);
std::vector<std::u16string> RegistrySubkeys(std::u16string_view path);  // in enumeration order
size_t OpenRegistryHandles();                                           // handles opened and not yet closed

// The whole registry as lines of UTF-8 text, one per key, value and link, in enumeration order.
struct RegistrySnapshot {
  std::vector<std::string> lines;
  friend bool operator==(const RegistrySnapshot&, const RegistrySnapshot&) = default;
};
RegistrySnapshot SnapshotRegistry();
// The lines only in `before` ("- ...") and only in `after` ("+ ..."), each ending in a line
// feed; empty when the two are equal.
std::string DiffRegistry(const RegistrySnapshot& before, const RegistrySnapshot& after);
}  // namespace sim
