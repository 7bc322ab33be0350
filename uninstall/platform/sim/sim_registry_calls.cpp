// The registry calls over the simulated registry. Handles carry the rights they were opened
// with, and calls check them as Windows does; a key deleted while a handle is open answers
// ERROR_KEY_DELETED through that handle.
#include <cstring>
#include <optional>

#include "platform/registry.h"
#include "platform/sim/sim_registry_tree.h"
#include "platform/win_constants.h"

namespace platform {
namespace {
using sim::RegKeyNode;
namespace reg = sim::registry;

// The rights treated as writing; asking for any of them on a machine key without administrator
// rights is refused.
constexpr uint32_t kWriteRights = win::kKeySetValue | win::kKeyCreateSubKey | win::kKeyCreateLink |
                                  win::kDelete | win::kWriteDac | win::kWriteOwner;

// What a handle stands for: the key node, the rights it was opened with, and whether it is a
// predefined root, which carries all access and is never stored in the handle table.
struct Held {
  std::shared_ptr<RegKeyNode> key;
  uint32_t access;
  bool predefined;
};

// Root handles are the RegRoot values themselves, and any other value must be in the handle table.
std::optional<Held> Lookup(RegistryKey handle) {
  auto& state = reg::State();
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value == uintptr_t(RegRoot::ClassesRoot)) return Held{state.classesRoot, win::kKeyAllAccess, true};
  if (value == uintptr_t(RegRoot::CurrentUser)) return Held{state.userRoot, win::kKeyAllAccess, true};
  if (value == uintptr_t(RegRoot::LocalMachine)) return Held{state.machineRoot, win::kKeyAllAccess, true};
  auto it = state.handles.find(value);
  if (it == state.handles.end()) return std::nullopt;
  // The shared_ptr keeps a removed node reachable, which is how Usable can still see its deleted
  // flag.
  return Held{it->second.key, it->second.access, false};
}

// The key behind a handle when it is usable with `right`; otherwise the error to answer.
uint32_t Usable(const std::optional<Held>& held, uint32_t right) {
  if (!held) return win::kErrorInvalidHandle;
  if (held->key->deleted) return win::kErrorKeyDeleted;
  // A right of 0, as open, create and delete pass, only checks that the handle is valid and the
  // key not deleted.
  if ((held->access & right) != right) return win::kErrorAccessDenied;
  return 0;
}

// Without administrator rights the machine's keys refuse every write access.
bool Refused(const RegKeyNode& key, uint32_t access) {
  // Only nodes marked as machine keys are guarded, and access made only of read rights always
  // passes.
  return key.machine && !sim::machine().administrator && (access & kWriteRights) != 0;
}

// The 32-bit view applies on 64-bit Windows unless the 64-bit one is asked for.
bool View32(uint32_t access) { return reg::State().wow64 && !(access & win::kKeyWow64_64Key); }

// Handle values step by 4 from nextHandle and are not reused while the state lives.
RegistryKey NewHandle(std::shared_ptr<RegKeyNode> key, uint32_t access) {
  auto& state = reg::State();
  uintptr_t value = state.nextHandle;
  state.nextHandle += 4;
  state.handles[value] = {std::move(key), access};
  return reinterpret_cast<RegistryKey>(value);
}

std::u16string_view Text(const WChar* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

uint32_t DeleteKeyInView(RegistryKey parent, const WChar* subKey, bool view32) {
  auto held = Lookup(parent);
  if (uint32_t error = Usable(held, 0)) return error;
  auto walk = reg::FollowPath(held->key, Text(subKey), view32, false);
  if (walk.error) return walk.error;
  if (held->predefined && Text(subKey).empty()) return win::kErrorAccessDenied;  // a root is never deleted
  auto& key = *walk.key;
  // A key with no parent, a key that still has subkeys, or a guarded machine key refuses deletion,
  // so subtrees must be emptied bottom-up.
  if (!key.parent || !key.subkeys.empty() || Refused(key, win::kDelete)) return win::kErrorAccessDenied;
  reg::RemoveSubkey(key);
  return 0;
}
}  // namespace

RegistryKey RootKey(RegRoot root) { return reinterpret_cast<RegistryKey>(uintptr_t(root)); }

uint32_t OpenRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result) {
  *result = nullptr;
  // Registry calls answer with error codes, so an injected fault is returned directly; *result was
  // cleared first so a failed open leaves null.
  if (uint32_t error = sim::detail::Enter("RegOpenKeyExW")) return error;
  auto held = Lookup(parent);
  if (uint32_t error = Usable(held, 0)) return error;
  auto walk = reg::FollowPath(held->key, Text(subKey), View32(access), false);
  if (walk.error) return walk.error;
  // Only the rights asked for are checked, so a non-administrator can still open a machine key for
  // reading.
  if (Refused(*walk.key, access)) return win::kErrorAccessDenied;
  *result = NewHandle(walk.key, access);
  return 0;
}

uint32_t CreateRegistryKey(RegistryKey parent, const WChar* subKey, uint32_t access, RegistryKey* result,
                           uint32_t* disposition) {
  *result = nullptr;
  if (uint32_t error = sim::detail::Enter("RegCreateKeyExW")) return error;
  auto held = Lookup(parent);
  if (uint32_t error = Usable(held, 0)) return error;
  // Passing true creates missing keys along the path, and walk.created tells whether the last key
  // was new.
  auto walk = reg::FollowPath(held->key, Text(subKey), View32(access), true);
  if (walk.error) return walk.error;
  if (Refused(*walk.key, access)) return win::kErrorAccessDenied;
  *result = NewHandle(walk.key, access);
  if (disposition) *disposition = walk.created ? win::kRegCreatedNewKey : win::kRegOpenedExistingKey;
  return 0;
}

uint32_t CloseRegistryKey(RegistryKey key) {
  if (uint32_t error = sim::detail::Enter("RegCloseKey")) return error;
  auto held = Lookup(key);
  if (!held) return win::kErrorInvalidHandle;
  // Closing a predefined root succeeds and changes nothing; any other handle leaves the table, so
  // closing it twice answers invalid handle.
  if (!held->predefined) reg::State().handles.erase(reinterpret_cast<uintptr_t>(key));
  return 0;
}

uint32_t QueryRegistryValue(RegistryKey key, const WChar* name, uint32_t* type, void* data, uint32_t* size) {
  if (uint32_t error = sim::detail::Enter("RegQueryValueExW")) return error;
  auto held = Lookup(key);
  if (uint32_t error = Usable(held, win::kKeyQueryValue)) return error;
  if (data && !size) return win::kErrorInvalidParameter;
  auto* value = reg::FindValue(*held->key, Text(name));
  if (!value) return win::kErrorFileNotFound;
  const auto& bytes = value->second.data;
  if (type) *type = value->second.type;
  uint32_t needed = uint32_t(bytes.size());
  // A short buffer gets the needed size and ERROR_MORE_DATA with nothing copied; with data null
  // only the type and size are reported.
  if (data && *size < needed) {
    *size = needed;
    return win::kErrorMoreData;
  }
  if (data && needed) std::memcpy(data, bytes.data(), needed);
  if (size) *size = needed;
  return 0;
}

uint32_t SetRegistryValue(RegistryKey key, const WChar* name, uint32_t type, const void* data,
                          uint32_t size) {
  if (uint32_t error = sim::detail::Enter("RegSetValueExW")) return error;
  auto held = Lookup(key);
  if (uint32_t error = Usable(held, win::kKeySetValue)) return error;
  if (Refused(*held->key, win::kKeySetValue)) return win::kErrorAccessDenied;
  // Null data with size 0 stores an empty value.
  if (!data && size) return win::kErrorInvalidParameter;
  auto bytes = static_cast<const uint8_t*>(data);
  sim::RegValue stored{type, std::vector<uint8_t>(bytes, bytes + (data ? size : 0))};
  if (auto* value = reg::FindValue(*held->key, Text(name)))
    value->second = std::move(stored);  // the name keeps its first spelling
  else
    held->key->values.emplace_back(std::u16string(Text(name)), std::move(stored));
  return 0;
}

uint32_t DeleteRegistryValue(RegistryKey key, const WChar* name) {
  if (uint32_t error = sim::detail::Enter("RegDeleteValueW")) return error;
  auto held = Lookup(key);
  if (uint32_t error = Usable(held, win::kKeySetValue)) return error;
  if (Refused(*held->key, win::kKeySetValue)) return win::kErrorAccessDenied;
  auto* value = reg::FindValue(*held->key, Text(name));
  if (!value) return win::kErrorFileNotFound;
  auto& values = held->key->values;
  // FindValue points into values, so its offset from the start is the index to erase.
  values.erase(values.begin() + (value - values.data()));
  return 0;
}

uint32_t DeleteRegistryKey(RegistryKey parent, const WChar* subKey) {
  if (uint32_t error = sim::detail::Enter("RegDeleteKeyW")) return error;
  // With no access mask to ask for the 64-bit view, this always deletes in the 32-bit view when
  // the registry is in WOW64 mode.
  return DeleteKeyInView(parent, subKey, reg::State().wow64);
}

uint32_t DeleteRegistryKeyInView(RegistryKey parent, const WChar* subKey, uint32_t view) {
  if (uint32_t error = sim::detail::Enter("RegDeleteKeyExW")) return error;
  // The view argument is read as an access mask, so only its 64-bit-key bit decides the view.
  return DeleteKeyInView(parent, subKey, View32(view));
}

uint32_t EnumRegistryKey(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength) {
  if (uint32_t error = sim::detail::Enter("RegEnumKeyExW")) return error;
  auto held = Lookup(key);
  if (uint32_t error = Usable(held, win::kKeyEnumerateSubKeys)) return error;
  const auto& subkeys = held->key->subkeys;
  // Subkeys are enumerated by position, so deleting one during enumeration shifts the later ones
  // down.
  if (index >= subkeys.size()) return win::kErrorNoMoreItems;
  const auto& found = subkeys[index]->name;
  // nameLength counts units and must leave room for the terminator: a 5-unit name needs at least
  // 6, otherwise ERROR_MORE_DATA with nameLength unchanged. On success it becomes the length
  // without the terminator.
  if (*nameLength <= found.size()) return win::kErrorMoreData;
  found.copy(name, found.size());
  name[found.size()] = 0;
  *nameLength = uint32_t(found.size());
  return 0;
}

uint32_t EnumRegistryValue(RegistryKey key, uint32_t index, WChar* name, uint32_t* nameLength) {
  if (uint32_t error = sim::detail::Enter("RegEnumValueW")) return error;
  auto held = Lookup(key);
  if (uint32_t error = Usable(held, win::kKeyQueryValue)) return error;
  const auto& values = held->key->values;
  if (index >= values.size()) return win::kErrorNoMoreItems;
  const auto& found = values[index].first;
  // Value names follow the same length rule as subkey names.
  if (*nameLength <= found.size()) return win::kErrorMoreData;
  found.copy(name, found.size());
  name[found.size()] = 0;
  *nameLength = uint32_t(found.size());
  return 0;
}
}  // namespace platform
