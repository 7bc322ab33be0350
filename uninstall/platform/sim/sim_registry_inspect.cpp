// What tests see of the simulated registry: keys and values by stored path, and snapshots.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sim/sim_registry_tree.h"
#include "platform/sim/utf8_text.h"
#include "platform/win_constants.h"

namespace sim {
namespace {
namespace reg = registry;

// Looks up without creating. The result is null when the root prefix is unknown, a name along the
// path is missing, or a link leads to a deleted key.
std::shared_ptr<RegKeyNode> KeyAt(std::u16string_view path) { return reg::FollowStoredPath(path, false).key; }


// Reads little-endian UTF-16 units two bytes at a time and stops at the first zero unit; an odd
// trailing byte is ignored. For example, bytes {0x41,0,0x42,0,0,0,0x43,0} give "AB".
std::u16string TextOf(const std::vector<uint8_t>& data) {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (!c) break;
    text += c;
  }
  return text;
}

// Produces the one-line form used in snapshots. Text types show their string only when the data is
// exactly the text plus one zero terminator, and a 4-byte DWORD shows its number. Anything else
// falls back to the type number, the size and the hex bytes.
std::string Describe(const RegValue& value) {
  char buffer[32];
  const auto& data = value.data;
  bool text = value.type == win::kRegSz || value.type == win::kRegExpandSz;
  if (text) {
    // Shown as written unless the data is not exactly the text and its terminator.
    std::u16string s = TextOf(data);
    // "AB" stored in 6 bytes is exact, since (2+1)*2 = 6. Stored without its terminator (4 bytes),
    // or with bytes after it, it falls through to the hex form, so a diff sees the difference.
    bool exact = data.size() == (s.size() + 1) * 2;
    std::string out = value.type == win::kRegSz ? "REG_SZ \"" : "REG_EXPAND_SZ \"";
    out += Utf8(s) + "\"";
    if (exact) return out;
  }
  if (value.type == win::kRegDword && data.size() == 4) {
    uint32_t v =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    std::snprintf(buffer, sizeof buffer, "REG_DWORD %u", v);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "type %u, %zu bytes:", value.type, data.size());
  std::string out = buffer;
  for (uint8_t b : data) {
    std::snprintf(buffer, sizeof buffer, " %02x", b);
    out += buffer;
  }
  return out;
}

// Lists depth first: a key's values in creation order, then each subkey in enumeration order. A
// linked subkey is printed as "path -> target" and not descended into, so a shared key is listed
// only under its real path.
void List(const RegKeyNode& key, const std::string& path, std::vector<std::string>& lines) {
  for (const auto& [name, value] : key.values)
    lines.push_back(path + " : " + (name.empty() ? std::string("@") : "\"" + Utf8(name) + "\"") + " = " +
                    Describe(value));
  for (const auto& sub : key.subkeys) {
    std::string subPath = path + "\\" + Utf8(sub->name);
    if (sub->link) {
      lines.push_back(subPath + " -> " + Utf8(reg::PathOf(*sub->link)));
      continue;
    }
    lines.push_back(subPath);
    List(*sub, subPath, lines);
  }
}
}  // namespace

// Writes UTF-16 little-endian and always appends one zero unit, which is the layout Describe
// treats as exact text.
RegValue StringValue(std::u16string_view text, uint32_t type) {
  RegValue value{type, {}};
  for (char16_t c : text) value.data.insert(value.data.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
  value.data.insert(value.data.end(), {0, 0});
  return value;
}

RegValue DwordValue(uint32_t v) {
  return {win::kRegDword, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}

// Creates every missing key along the path. The result is discarded, so an unknown root prefix
// does nothing.
void AddRegistryKey(std::u16string_view path) { reg::FollowStoredPath(path, true); }

void PutRegistryValue(std::u16string_view path, std::u16string_view name, const RegValue& value) {
  auto key = reg::FollowStoredPath(path, true).key;
  // A null key means an unknown root, or a link on the way reaches a deleted key.
  if (!key) return;
  // A name matched without case is overwritten in place and keeps its stored spelling and
  // position; a new name goes to the end.
  if (auto* existing = reg::FindValue(*key, name))
    existing->second = value;
  else
    key->values.emplace_back(std::u16string(name), value);
}

bool RegistryKeyExists(std::u16string_view path) { return KeyAt(path) != nullptr; }

std::optional<RegValue> GetRegistryValue(std::u16string_view path, std::u16string_view name) {
  auto key = KeyAt(path);
  auto* value = key ? reg::FindValue(*key, name) : nullptr;
  if (!value) return std::nullopt;
  return value->second;
}

std::optional<std::u16string> GetRegistryString(std::u16string_view path, std::u16string_view name) {
  auto value = GetRegistryValue(path, name);
  if (!value || (value->type != win::kRegSz && value->type != win::kRegExpandSz)) return std::nullopt;
  // The text stops at the first zero unit, so bytes after the terminator are not returned.
  return TextOf(value->data);
}

std::optional<uint32_t> GetRegistryDword(std::u16string_view path, std::u16string_view name) {
  auto value = GetRegistryValue(path, name);
  // A DWORD whose data is not exactly 4 bytes is treated as absent rather than read in part.
  if (!value || value->type != win::kRegDword || value->data.size() != 4) return std::nullopt;
  const auto& d = value->data;
  return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

std::vector<std::u16string> RegistrySubkeys(std::u16string_view path) {
  std::vector<std::u16string> names;
  if (auto key = KeyAt(path))
    for (const auto& sub : key->subkeys) names.push_back(sub->name);
  return names;
}

// Counts the entries of the shared handle map.
size_t OpenRegistryHandles() { return reg::State().handles.size(); }

// Lists HKCU first, then HKLM, each headed by its root's name line. HKCR is not listed on its own
// because its root is HKLM\Software\Classes.
RegistrySnapshot SnapshotRegistry() {
  auto& state = reg::State();
  RegistrySnapshot snapshot;
  for (const auto& root : {state.userRoot, state.machineRoot}) {
    snapshot.lines.push_back(Utf8(root->name));
    List(*root, Utf8(root->name), snapshot.lines);
  }
  return snapshot;
}

// Compares the snapshots as sets. A line missing from `after` is marked "- " and one missing from
// `before` is marked "+ ", removals first, each in snapshot order. A changed value therefore shows
// as a "-" and a "+" line, while reordered or duplicated lines are not reported.
std::string DiffRegistry(const RegistrySnapshot& before, const RegistrySnapshot& after) {
  auto missingFrom = [](const std::vector<std::string>& lines, const std::vector<std::string>& other,
                        const char* mark) {
    std::string out;
    for (const auto& line : lines)
      if (std::find(other.begin(), other.end(), line) == other.end()) out += mark + line + "\n";
    return out;
  };
  return missingFrom(before.lines, after.lines, "- ") + missingFrom(after.lines, before.lines, "+ ");
}
}  // namespace sim
