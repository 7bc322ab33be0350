// Simulated directory searches. A search takes its matches when it starts, as Wine reads a
// folder once: "." and ".." first (not in a drive root), then the entries in case-blind order.
#include "platform/files.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {
char16_t Fold(char16_t c) { return sim::detail::UpperCase(c); }

// '*' takes any run of characters, '?' any one; letters match without case.
bool Matches(std::u16string_view mask, std::u16string_view name) {
  size_t m = 0, n = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == u'?' || Fold(mask[m]) == Fold(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::u16string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

platform::FileTime Split(uint64_t t) { return {uint32_t(t), uint32_t(t >> 32)}; }

platform::FoundFile Describe(const Node& node, std::u16string_view name) {
  platform::FoundFile f;
  f.attributes = node.ReportedAttributes();
  f.creationTime = Split(node.created);
  f.lastAccessTime = Split(node.accessed);
  f.lastWriteTime = Split(node.written);
  uint64_t size = node.IsFolder() ? 0 : node.content.size();
  f.sizeHigh = uint32_t(size >> 32);
  f.sizeLow = uint32_t(size);
  name.copy(f.name, std::min(name.size(), std::size(f.name) - 1));
  return f;
}
}  // namespace
}  // namespace sim::fs

namespace platform {
using namespace sim::fs;

SearchHandle FindFirst(const WChar* mask, FoundFile& found) {
  if (sim::detail::Fails("FindFirstFileW")) return kInvalidHandle;
  Path path;
  Place place;
  uint32_t e = Resolve(mask, path, true);
  if (!e && (path.parts.empty() || path.folderOnly)) e = win::kErrorFileNotFound;
  if (!e) e = Locate(path, place);
  if (!e && !place.parent) e = win::kErrorPathNotFound;
  if (e) return RefuseHandle(e);
  std::u16string pattern = path.parts.back();
  if (pattern == u"*.*") pattern = u"*";  // the DOS spelling of "everything"
  Search search;
  if (place.parent != state().drives.at(path.drive).root) {
    for (const char16_t* dots : {u".", u".."})
      if (Matches(pattern, dots)) search.entries.push_back(Describe(*place.parent, dots));
  }
  // A mask matches the 8.3 alias too, and the entry comes out under its long name.
  for (const auto& child : place.parent->children)
    if (Matches(pattern, child->name) || (!child->shortName.empty() && Matches(pattern, child->shortName)))
      search.entries.push_back(Describe(*child, child->name));
  if (search.entries.empty()) return RefuseHandle(win::kErrorFileNotFound);
  found = search.entries[0];
  search.next = 1;
  uintptr_t id = state().nextHandle;
  state().nextHandle += 4;
  state().searches[id] = std::move(search);
  return reinterpret_cast<void*>(id);
}

bool FindNext(SearchHandle handle, FoundFile& found) {
  if (sim::detail::Fails("FindNextFileW")) return false;
  auto it = state().searches.find(reinterpret_cast<uintptr_t>(handle));
  if (it == state().searches.end()) return Refuse(win::kErrorInvalidHandle);
  Search& s = it->second;
  if (s.next >= s.entries.size()) return Refuse(win::kErrorNoMoreFiles);
  found = s.entries[s.next++];
  return true;
}

bool FindEnd(SearchHandle handle) {
  if (sim::detail::Fails("FindClose")) return false;
  if (state().searches.erase(reinterpret_cast<uintptr_t>(handle)) == 0)
    return Refuse(win::kErrorInvalidHandle);
  return true;
}
}  // namespace platform
