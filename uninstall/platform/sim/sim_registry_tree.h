#pragma once
// The simulated registry's keys and how a path finds one: the model behind the platform calls
// and the test helpers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sim/sim_registry.h"

namespace sim {
struct RegKeyNode {
  std::u16string name;
  RegKeyNode* parent = nullptr;
  std::vector<std::shared_ptr<RegKeyNode>> subkeys;         // in enumeration order
  std::vector<std::pair<std::u16string, RegValue>> values;  // in creation order
  std::shared_ptr<RegKeyNode> link;                         // a symbolic link: lookups go on at the target
  bool sharedWithParent = false;  // names it lacks are looked up in its parent (32-bit view)
  bool machine = false;           // part of HKEY_LOCAL_MACHINE
  bool deleted = false;
};

struct OpenRegKey {
  std::shared_ptr<RegKeyNode> key;
  uint32_t access;
};

struct RegistryState {
  bool wow64 = false;
  std::shared_ptr<RegKeyNode> machineRoot, userRoot, classesRoot;
  std::map<uintptr_t, OpenRegKey> handles;
  uintptr_t nextHandle = 0x1000;
};

namespace registry {
RegistryState& State();  // laid out on first use

// Key names compare without case; keys enumerate in the order of their lower-cased names.
int CompareNames(std::u16string_view a, std::u16string_view b);
bool SameName(std::u16string_view a, std::u16string_view b);

std::shared_ptr<RegKeyNode> FindSubkey(const RegKeyNode& key, std::u16string_view name);
std::shared_ptr<RegKeyNode> AddSubkey(RegKeyNode& key, std::u16string_view name);
void RemoveSubkey(RegKeyNode& key);  // from its parent, marked deleted
std::pair<std::u16string, RegValue>* FindValue(RegKeyNode& key, std::u16string_view name);

struct Walk {
  std::shared_ptr<RegKeyNode> key;
  uint32_t error = 0;
  bool created = false;
};
// Follows `path` from `start`. In the 32-bit view a key that has a Wow6432Node subkey hands
// every name but "Wow6432Node" to it. With `create` missing keys are made; with `checkRights`
// not in HKEY_LOCAL_MACHINE unless the user is an administrator.
Walk FollowPath(std::shared_ptr<RegKeyNode> start, std::u16string_view path, bool view32, bool create,
                bool checkRights = true);
// A test helper's path: "HKLM\...", "HKCU\..." or "HKCR\...", no view.
Walk FollowStoredPath(std::u16string_view path, bool create);

std::u16string PathOf(const RegKeyNode& key);  // "HKLM\Software\..."
}  // namespace registry
}  // namespace sim
