#include "settings/settings_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/error_handler.h"
#include "common/stable_sort.h"
#include "settings/name_sort.h"

namespace {
constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kAhead = 16;

struct Store {
  Array<SettingsEntry> entries;  // in the order added; removed ones stay, marked
  Array<WChar> fileText;
  // The entries read from the file, by name and then by the order added. Those read in name order
  // (a file as this tool writes it) need no sorting; a file edited out of order is sorted once,
  // on the first lookup.
  Array<uint32_t> fileOrder;
  bool fileOrderSorted = true;
  // The entries added since, by name: no two of them alive with one name, none with a live file
  // entry's name when added. A run adds few, so a sorted array does.
  Array<uint32_t> added;
};
Store store;

std::u16string_view NameOf(uint32_t index) { return store.entries[index].Name(); }

bool NameLess(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b) < 0; }

bool Matches(std::u16string_view entry, std::u16string_view name, bool exact) {
  return exact ? entry == name : entry.starts_with(name);
}

void SortFileOrder() {
  if (store.fileOrderSorted) return;
  const uint32_t count = store.fileOrder.Count;
  auto* items = static_cast<NamePosition*>(std::malloc(size_t(count) * sizeof(NamePosition)));
  uint32_t* order = store.fileOrder.Data;
  bool sorted = false;
  if (items) {
    for (uint32_t i = 0; i < count; ++i) {
      const SettingsEntry& e = store.entries[order[i]];
      items[i] = {e.name, e.nameLength, order[i]};
    }
    sorted = SortNames(items, count);
    if (sorted)
      for (uint32_t i = 0; i < count; ++i) order[i] = items[i].position;
    std::free(items);
  }
  // Without room for the names beside the positions: a merge sort that does with what it gets.
  if (!sorted)
    StableSortIndexes(order, count, [](uint32_t a, uint32_t b, const void*) { return NameLess(NameOf(a), NameOf(b)); },
                      nullptr);
  store.fileOrderSorted = true;
}

// The file entries' positions in name order from the first whose name is at least `name`.
uint32_t FirstFileAt(std::u16string_view name) {
  SortFileOrder();
  uint32_t* order = store.fileOrder.Data;
  return uint32_t(std::lower_bound(order, order + store.fileOrder.Count, name,
                                   [](uint32_t a, std::u16string_view n) { return NameLess(NameOf(a), n); }) -
                  order);
}

// The added entries' positions in name order from the first whose name is at least `name`.
uint32_t FirstAddedAt(std::u16string_view name) {
  uint32_t* added = store.added.Data;
  return uint32_t(std::lower_bound(added, added + store.added.Count, name,
                                   [](uint32_t a, std::u16string_view n) { return NameLess(NameOf(a), n); }) -
                  added);
}

// The first live entry of exactly this name, or kNone.
uint32_t FirstLive(std::u16string_view name) {
  uint32_t found = kNone;
  for (uint32_t at = FirstFileAt(name); at < store.fileOrder.Count; ++at) {
    uint32_t index = store.fileOrder[at];
    if (NameOf(index) != name) break;
    if (!store.entries[index].removed) {
      found = index;
      break;
    }
  }
  uint32_t at = FirstAddedAt(name);
  if (at < store.added.Count && NameOf(store.added[at]) == name && store.added[at] < found) found = store.added[at];
  return found;
}

WChar* CopyOf(std::u16string_view text) {
  auto* copy = static_cast<WChar*>(std::malloc((text.size() + 1) * sizeof(WChar)));
  if (!copy) ErrorHandler::MemoryError();
  if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(WChar));
  copy[text.size()] = 0;
  return copy;
}

void Forget(SettingsEntry& e) {
  if (e.ownsText) std::free(const_cast<WChar*>(e.text));
  if (e.ownsName) std::free(const_cast<WChar*>(e.name));
  e.ownsText = e.ownsName = false;
  e.removed = true;
}

}  // namespace

void SettingsSet(const WChar* name, const WChar* text, SettingsKind kind) {
  std::u16string_view key(name);
  uint32_t index = FirstLive(key);
  if (index != kNone) {
    SettingsEntry& e = store.entries[index];
    std::u16string_view value(text);
    WChar* copy = CopyOf(value);  // before the old text goes: it may be the one given
    if (e.ownsText) std::free(const_cast<WChar*>(e.text));
    e.text = copy;
    e.textLength = uint32_t(value.size());
    e.ownsText = true;
    e.kind = kind;
    return;
  }
  index = store.entries.Count;
  store.entries.AddItems(1);
  SettingsEntry& e = store.entries[index];
  e = {u"", u"", 0, 0, kind, true, false, false};  // removed until complete
  e.name = CopyOf(key);
  e.ownsName = true;
  e.nameLength = uint32_t(key.size());
  std::u16string_view value(text);
  e.text = CopyOf(value);
  e.ownsText = true;
  e.textLength = uint32_t(value.size());
  e.removed = false;
  uint32_t at = FirstAddedAt(key);
  store.added.AddItems(1);
  std::memmove(&store.added[at + 1], &store.added[at], (store.added.Count - 1 - at) * sizeof(uint32_t));
  store.added[at] = index;
}

const WChar* SettingsGet(const WChar* name) {
  uint32_t index = FirstLive(name);
  return index == kNone ? nullptr : store.entries[index].text;
}

void SettingsDelete(const WChar* name, bool exact) {
  std::u16string_view key(name);
  for (uint32_t at = FirstFileAt(key); at < store.fileOrder.Count; ++at) {
    SettingsEntry& e = store.entries[store.fileOrder[at]];
    if (!Matches(e.Name(), key, exact)) break;
    Forget(e);
  }
  uint32_t first = FirstAddedAt(key), end = first;
  for (; end < store.added.Count && Matches(NameOf(store.added[end]), key, exact); ++end)
    Forget(store.entries[store.added[end]]);
  if (end == first) return;
  std::memmove(&store.added[first], &store.added[end], (store.added.Count - end) * sizeof(uint32_t));
  store.added.Count -= end - first;
}

bool SettingsAny(const WChar* name, bool exact) {
  std::u16string_view key(name);
  for (uint32_t at = FirstFileAt(key); at < store.fileOrder.Count; ++at) {
    const SettingsEntry& e = store.entries[store.fileOrder[at]];
    if (!Matches(e.Name(), key, exact)) break;
    if (!e.removed) return true;
  }
  uint32_t at = FirstAddedAt(key);
  return at < store.added.Count && Matches(NameOf(store.added[at]), key, exact);
}

void KeepSettingsText(Array<WChar>& text) {
  store.fileText.Release();
  std::swap(store.fileText.Data, text.Data);
  std::swap(store.fileText.Count, text.Count);
  std::swap(store.fileText.Capacity, text.Capacity);
}

bool AddSettingsEntry(std::u16string_view name, std::u16string_view text, SettingsKind kind) {
  uint32_t index = store.entries.Count;
  // Doubling while a file is read: tens of thousands of entries are not copied again at every
  // quarter they grow. Without the memory for that (or under a ceiling), they grow as any array.
  if (index == store.entries.Capacity && store.entries.MaxCount == 0) {
    (void)store.entries.Reserve(index * 2);
    (void)store.fileOrder.Reserve(index * 2);
  }
  if (!store.entries.Grow(1)) return false;
  store.entries[index] = {name.data(), text.data(), uint32_t(name.size()), uint32_t(text.size()), kind, true, false, false};
  if (!store.fileOrder.Grow(1)) return false;  // the entry stays removed
  store.entries[index].removed = false;
  uint32_t count = store.fileOrder.Count;
  store.fileOrder[count - 1] = index;
  if (count > 1 && store.fileOrderSorted && NameLess(name, NameOf(store.fileOrder[count - 2])))
    store.fileOrderSorted = false;
  return true;
}

std::vector<const SettingsEntry*> SettingsInNameOrder() {
  SortFileOrder();
  std::vector<const SettingsEntry*> sorted;
  sorted.reserve(store.entries.Count);
  const uint32_t* order = store.fileOrder.Data;
  const uint32_t files = store.fileOrder.Count;
  uint32_t at = 0;
  auto takeFilesUpTo = [&](uint32_t end) {
    for (; at < end; ++at) {
      // Sorted from a file edited out of order, the entries come from all over their array.
      if (at + kAhead < files) __builtin_prefetch(&store.entries[order[at + kAhead]]);
      if (const SettingsEntry& e = store.entries[order[at]]; !e.removed) sorted.push_back(&e);
    }
  };
  // Each of the few added entries finds its place among the file's: after those of a smaller name,
  // and after those of its own name added earlier.
  for (uint32_t i = 0; i < store.added.Count; ++i) {
    const uint32_t added = store.added[i];
    const std::u16string_view name = NameOf(added);
    takeFilesUpTo(uint32_t(std::partition_point(order + at, order + files, [&](uint32_t file) {
                            int c = CompareNames(NameOf(file), name);
                            return c < 0 || (c == 0 && file < added);
                          }) -
                          order));
    sorted.push_back(&store.entries[added]);
  }
  takeFilesUpTo(files);
  return sorted;
}

void ClearSettingsEntries() {
  for (uint32_t i = 0; i < store.entries.Count; ++i) Forget(store.entries[i]);
  store.entries.Release();
  store.fileOrder.Release();
  store.fileText.Release();
  store.fileOrderSorted = true;
  store.added.Release();
}

void LimitSettingsEntries(uint32_t count) { store.entries.MaxCount = count; }
