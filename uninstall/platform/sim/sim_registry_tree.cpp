/*
 * Builds and walks the simulated registry tree. State() lays out HKLM and HKCU on first use, with
 * HKLM\Software\Classes as the HKCR root, then creates the skeleton keys and, on a WOW64 machine,
 * the Wow6432Node keys with their links and shared flags. FollowPath walks a path one name at a
 * time, applying 32-bit redirection, the shared-with-parent fallback, links and the administrator
 * check. FollowStoredPath maps a test's root prefix onto FollowPath without the rights check.
 * Subkeys stay sorted by CompareNames, so lookups and enumeration both see case-folded order.
 */
#include "platform/sim/sim_registry_tree.h"

#include <algorithm>

#include "platform/win_constants.h"

namespace sim::registry {
namespace {
struct SkeletonKey {
  const char16_t* path;
  const char16_t* linkTo = nullptr;  // a key both views share
  bool sharedWithParent = false;
};

// The keys a fresh machine has, as far as the system reaches.
constexpr SkeletonKey kSkeleton[] = {
    {u"HKLM\\Software\\Classes\\CLSID"},
    {u"HKLM\\Software\\Classes\\Interface"},
    {u"HKLM\\Software\\Clients"},
    {u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
    {u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"},
    {u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {u"HKLM\\Software\\Policies"},
    {u"HKLM\\Software\\RegisteredApplications"},
    {u"HKLM\\System\\CurrentControlSet\\Control\\Session Manager"},
    {u"HKCU\\Software\\Classes"},
    {u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion"},
};

// The 32-bit view of a 64-bit machine as Wine lays it out: HKLM\Software and its Classes each
// have a Wow6432Node; Classes\Wow6432Node holds the COM keys of 32-bit servers and shares every
// other name with Classes; App Paths and Policies are one key for both views. HKEY_CURRENT_USER
// is not redirected.
constexpr SkeletonKey kWow64Skeleton[] = {
    {u"HKLM\\Software\\Classes\\Wow6432Node", nullptr, true},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\AppId"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\CLSID"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\DirectShow"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\Interface"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\Media Type"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\MediaFoundation"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\Protocols"},
    {u"HKLM\\Software\\Classes\\Wow6432Node\\TypeLib"},
    {u"HKLM\\Software\\Wow6432Node\\Classes", u"HKLM\\Software\\Classes\\Wow6432Node"},
    {u"HKLM\\Software\\Wow6432Node\\Clients"},
    {u"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths",
     u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"},
    {u"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"},
    {u"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {u"HKLM\\Software\\Wow6432Node\\Policies", u"HKLM\\Software\\Policies"},
    {u"HKLM\\Software\\Wow6432Node\\RegisteredApplications"},
};

constexpr std::u16string_view kWow6432Node = u"Wow6432Node";
constexpr size_t kLongestName = 256;  // as Wine takes them; Windows stops at 255

// Uppercases, then lowers A–Z only, so ASCII names sort by their lower-case form. For example,
// "_x" (0x5F) sorts before "ax" (0x61), although it would sort after "AX" in upper case.
char16_t Fold(char16_t c) {
  c = detail::UpperCase(c);
  return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// A root has no parent, so PathOf stops at it and its name begins every path.
std::shared_ptr<RegKeyNode> NewRoot(std::u16string name, bool machine) {
  auto key = std::make_shared<RegKeyNode>();
  key->name = std::move(name);
  key->machine = machine;
  return key;
}

// The next name of a path, skipping empty ones (doubled and trailing backslashes).
bool NextName(std::u16string_view& rest, std::u16string_view& name) {
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  if (rest.empty()) return false;
  // When no backslash remains, find returns npos and min takes the whole rest. For example, "A\B"
  // yields "A" and leaves "\B".
  size_t end = std::min(rest.find(u'\\'), rest.size());
  name = rest.substr(0, end);
  rest.remove_prefix(end);
  return true;
}

// Goes through FollowStoredPath with create on, so the layout is never refused for rights. A link
// target that does not exist yet is created as well.
void Build(const SkeletonKey& entry) {
  auto key = FollowStoredPath(entry.path, true).key;
  key->sharedWithParent = entry.sharedWithParent;
  if (entry.linkTo) key->link = FollowStoredPath(entry.linkTo, true).key;
}

// Redirects one level only: the key's own Wow6432Node child if it has one, otherwise the key
// itself.
std::shared_ptr<RegKeyNode> Redirected(std::shared_ptr<RegKeyNode> key) {
  auto wow = FindSubkey(*key, kWow6432Node);
  return wow ? wow : key;
}

// Follows a chain of links to its end. A deleted end yields null, so walks report the key as not
// found.
std::shared_ptr<RegKeyNode> Resolved(std::shared_ptr<RegKeyNode> key) {
  while (key && key->link) key = key->link;
  return key && !key->deleted ? key : nullptr;
}
}  // namespace

// Built once per machine. wow64 is copied at creation, so later changes to machine().os.wow64 do
// not reshape this registry.
RegistryState& State() {
  auto& slot = machine().registry;
  if (!slot) {
    slot = std::make_shared<RegistryState>();
    slot->wow64 = machine().os.wow64;
    slot->machineRoot = NewRoot(u"HKLM", true);
    slot->userRoot = NewRoot(u"HKCU", false);
    // Made before the skeleton, so skeleton paths under HKLM\Software\Classes reach this same
    // node.
    slot->classesRoot = AddSubkey(*AddSubkey(*slot->machineRoot, u"Software"), u"Classes");
    for (const auto& entry : kSkeleton) Build(entry);
    if (slot->wow64)
      for (const auto& entry : kWow64Skeleton) Build(entry);
  }
  return *slot;
}

// Compares folded units first, then length, so a prefix sorts first: "Ab" < "abc".
int CompareNames(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool SameName(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b) == 0; }

std::shared_ptr<RegKeyNode> FindSubkey(const RegKeyNode& key, std::u16string_view name) {
  for (const auto& sub : key.subkeys)
    if (SameName(sub->name, name)) return sub;
  return nullptr;
}

// Inserts before the first sibling that sorts after the name, which keeps subkeys sorted.
// Duplicates are not checked, so callers look the name up with FindSubkey first.
std::shared_ptr<RegKeyNode> AddSubkey(RegKeyNode& key, std::u16string_view name) {
  auto sub = std::make_shared<RegKeyNode>();
  sub->name = std::u16string(name);
  sub->parent = &key;
  // The machine flag is inherited, so every key under HKLM is subject to FollowPath's rights
  // check.
  sub->machine = key.machine;
  auto at = std::find_if(key.subkeys.begin(), key.subkeys.end(),
                         [&](const auto& other) { return CompareNames(name, other->name) < 0; });
  key.subkeys.insert(at, sub);
  return sub;
}

void RemoveSubkey(RegKeyNode& key) {
  // The deleted mark is what Resolved tests, so links and other holders of this node stop reaching
  // it.
  key.deleted = true;
  RegKeyNode* parent = std::exchange(key.parent, nullptr);  // before the parent lets go of it
  if (parent) std::erase_if(parent->subkeys, [&](const auto& sub) { return sub.get() == &key; });
}

std::pair<std::u16string, RegValue>* FindValue(RegKeyNode& key, std::u16string_view name) {
  for (auto& value : key.values)
    if (SameName(value.first, name)) return &value;
  return nullptr;
}

Walk FollowPath(std::shared_ptr<RegKeyNode> start, std::u16string_view path, bool view32, bool create,
                bool checkRights) {
  Walk walk;
  // Only a leading backslash is refused; doubled or trailing ones inside the path are skipped by
  // NextName. An empty path returns `start` itself, redirected in the 32-bit view.
  if (!path.empty() && path.front() == u'\\') {
    walk.error = win::kErrorBadPathname;
    return walk;
  }
  auto key = start;
  std::u16string_view name;
  while (NextName(path, name)) {
    if (name.size() > kLongestName) {
      walk.error = win::kErrorInvalidParameter;
      return walk;
    }
    // Each step first moves into the current key's Wow6432Node. For example, "Software\Foo" from
    // HKLM finds Software at HKLM, which has no Wow6432Node, then looks for Foo in
    // Software\Wow6432Node.
    if (view32 && !SameName(name, kWow6432Node)) key = Redirected(key);
    RegKeyNode* holder = key.get();
    auto sub = FindSubkey(*holder, name);
    // In a shared key such as Classes\Wow6432Node, a miss retries in the parent. A missing key is
    // then also created in the parent, not in the shared key.
    if (!sub && view32 && holder->sharedWithParent && holder->parent) {
      holder = holder->parent;
      sub = FindSubkey(*holder, name);
    }
    if (!sub) {
      if (!create) {
        walk.error = win::kErrorFileNotFound;
        return walk;
      }
      // Rights are checked only when a key must be created, so opening an existing HKLM key always
      // passes here.
      if (checkRights && holder->machine && !machine().administrator) {
        walk.error = win::kErrorAccessDenied;
        return walk;
      }
      sub = AddSubkey(*holder, name);
      walk.created = true;
    }
    // A link to a deleted key ends the walk as not found, even with `create`.
    key = Resolved(sub);
    if (!key) {
      walk.error = win::kErrorFileNotFound;
      return walk;
    }
  }
  // The final redirect makes "Software" in the 32-bit view yield Software\Wow6432Node.
  walk.key = view32 ? Redirected(key) : key;
  return walk;
}

Walk FollowStoredPath(std::u16string_view path, bool create) {
  auto& state = State();
  std::u16string_view name;
  std::u16string_view rest = path;
  Walk walk;
  // Preset for the two early returns: an empty path and an unknown root prefix.
  walk.error = win::kErrorFileNotFound;
  if (!NextName(rest, name)) return walk;
  std::shared_ptr<RegKeyNode> root;
  if (SameName(name, u"HKLM")) root = state.machineRoot;
  if (SameName(name, u"HKCU")) root = state.userRoot;
  // HKCR starts at HKLM\Software\Classes, so keys made through it appear under HKLM in snapshots.
  if (SameName(name, u"HKCR")) root = state.classesRoot;
  if (!root) return walk;
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  // FollowPath refuses a leading backslash, which is why the separators after the root are
  // stripped first.
  return FollowPath(root, rest, false, create, false);  // a test's own set-up is never refused
}

std::u16string PathOf(const RegKeyNode& key) {
  // A removed key's parent is null, so its path is just its own name.
  if (!key.parent) return key.name;
  return PathOf(*key.parent) + u"\\" + key.name;
}
}  // namespace sim::registry
