#include "lang/language_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/exe_path.h"
#include "common/file.h"
#include "common/paths.h"
#include "common/strings.h"
#include "lang/index_sort.h"
#include "lang/language_file_reader.h"
#include "lang/string_key_table.h"

namespace {
// The prefix of a key is its text up to the first colon.
std::string_view PrefixOf(const char* key) {
  const char* colon = std::strchr(key, ':');
  return colon ? std::string_view(key, size_t(colon - key)) : std::string_view(key);
}

bool KeyLess(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

void FillPositions(Array<uint32_t>& index, uint32_t count) {
  index.Resize(count);
  for (uint32_t i = 0; i < count; ++i) index[i] = i;
}

// The slot of a key in KeySlots: eight bytes per step, where the rows' own hash takes one.
uint32_t SlotHash(const char* key, size_t length) {
  uint64_t h = length;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    std::memcpy(&word, key + at, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15u;
  }
  uint64_t tail = 0;
  if (at < length && length >= 8) {
    std::memcpy(&tail, key + length - 8, 8);  // the last eight bytes, some of them hashed already
  } else {
    for (; at < length; ++at) tail = tail << 8 | uint8_t(key[at]);
  }
  h = (h ^ tail) * 0x9E3779B97F4A7C15u;
  return uint32_t(h >> 32);
}

// A slot holds the upper half of its key's hash, which spares most compares of other keys, and
// its row + 1 below.
constexpr uint32_t kSlotCheck = 0xFFFF0000;

// A name without a backslash names a file in the executable's folder.
void ResolvePath(const WChar* path, WChar* out) {
  for (const WChar* p = path; *p; ++p)
    if (*p == u'\\') {
      CopyText(out, path, kPathCapacity);
      return;
    }
  GetExePath(out, kPathCapacity);
  ReplaceName(out, path, kPathCapacity);
}
}  // namespace

LanguageFile::~LanguageFile() { Clear(); }

void LanguageFile::Clear() {
  ReleaseEntries();
  KeyIndex.Release();
  KeySlots.Release();
  KeyLengths.Release();
  HashOrder.Release();
  IdIndex.Release();
  RightToLeft = false;
}

void LanguageFile::ReleaseEntries() {
  Entries.Release();
  EntryHashIndex.Release();
  EntryKeyIndex.Release();
  RowEntries.Release();
  OtherKeys.Release();
  PoolRelease(KeyStorage);
  std::free(Values);
  Values = nullptr;
}

void LanguageFile::Load(const WChar* path) {
  WChar name[kPathCapacity];
  ResolvePath(path, name);
  File file;
  if (!file.Open(name, kFileOpenShareWrite)) return;
  int64_t position;
  bool wide;
  if (!FindLanguageMarker(file, position, wide)) return;
  uint32_t length;
  WChar* text = ReadLanguageText(file, position, wide, length);
  if (!text) return;
  std::unique_ptr<WChar, decltype(&std::free)> owned(text, &std::free);
  LoadText(text, length);
}

void LanguageFile::IndexKeyTable() {
  auto rows = StringKeyTable();
  KeyRows = rows.data();
  // The entries' sort orders the rows' keys as well, which are all different.
  Array<KeyPosition> byKey(uint32_t(rows.size()));
  for (uint32_t row = 0; row < rows.size(); ++row) byKey[row] = KeyPosition{rows[row].key, row};
  SortKeys(byKey);
  KeyIndex.Resize(byKey.Count);
  for (uint32_t i = 0; i < byKey.Count; ++i) KeyIndex[i] = byKey[i].position;
  // Open addressing at most a quarter full: a key the parser meets costs one hash, about one
  // probe and one compare.
  uint32_t slots = 1;
  while (slots < 4 * rows.size()) slots *= 2;
  KeySlots.Resize(slots);
  for (uint32_t i = 0; i < slots; ++i) KeySlots[i] = 0;
  KeyLengths.Resize(uint32_t(rows.size()));
  for (uint32_t row = 0; row < rows.size(); ++row) {
    KeyLengths[row] = uint32_t(std::strlen(rows[row].key));
    const uint32_t hash = SlotHash(rows[row].key, KeyLengths[row]);
    uint32_t at = hash & (slots - 1);
    while (KeySlots[at]) at = (at + 1) & (slots - 1);
    KeySlots[at] = (hash & kSlotCheck) | (row + 1);
  }
  Array<uint64_t> byHash(uint32_t(rows.size()));
  for (uint32_t row = 0; row < rows.size(); ++row) byHash[row] = uint64_t(rows[row].hash) << 32 | row;
  SortHashes(byHash);
  HashOrder.Resize(uint32_t(rows.size()));
  for (uint32_t i = 0; i < byHash.Count; ++i) HashOrder[i] = uint32_t(byHash[i]);
  RowEntries.Resize(uint32_t(rows.size()));
  for (uint32_t row = 0; row < rows.size(); ++row) RowEntries[row] = 0;
  FillPositions(IdIndex, uint32_t(rows.size()));
  std::sort(IdIndex.Data, IdIndex.Data + IdIndex.Count, [&](uint32_t a, uint32_t b) {
    int order = PrefixOf(rows[a].key).compare(PrefixOf(rows[b].key));
    return order != 0 ? order < 0 : rows[a].id < rows[b].id;
  });
}

// Entries whose key is a key table row are placed by the number of entries of each row, counted
// while parsing: their keys are the rows' keys, whose orders the key table indexes already hold.
// Only the other keys are sorted. Each entry's hash field holds its row until here.
void LanguageFile::IndexEntries() {
  const uint32_t count = Entries.Count;
  const uint32_t rowCount = KeyIndex.Count;
  const uint32_t otherCount = OtherKeys.Count;
  SortKeys(OtherKeys);
  // Per row, where its first entry goes in each index.
  Array<uint32_t> byKey(rowCount), byHash(rowCount);
  // Hash 0 (no row) first, then the rows in hash order.
  for (uint32_t r = 0, at = otherCount; r < rowCount; ++r) {
    byHash[HashOrder[r]] = at;
    at += RowEntries[HashOrder[r]];
  }
  // The other keys are merged in before the first row key that sorts after them.
  EntryKeyIndex.Resize(count);
  uint32_t at = 0, other = 0;
  for (uint32_t r = 0; r < rowCount; ++r) {
    const uint32_t row = KeyIndex[r];
    if (RowEntries[row] == 0) continue;
    while (other < otherCount && std::strcmp(OtherKeys[other].key, KeyRows[row].key) < 0)
      EntryKeyIndex[at++] = OtherKeys[other++].position;
    byKey[row] = at;
    at += RowEntries[row];
  }
  while (other < otherCount) EntryKeyIndex[at++] = OtherKeys[other++].position;

  EntryHashIndex.Resize(count);
  for (uint32_t i = 0, none = 0; i < count; ++i) {
    LanguageEntry& entry = Entries[i];
    const uint32_t row = entry.hash;
    if (row == kNoKeyRow) {
      EntryHashIndex[none++] = i;
      entry.hash = 0;
    } else {
      EntryHashIndex[byHash[row]++] = i;
      EntryKeyIndex[byKey[row]++] = i;
      entry.hash = KeyRows[row].hash;
    }
  }
  RowEntries.Release();
  OtherKeys.Release();
}

uint32_t LanguageFile::FindKeyRow(const char* key, size_t length) const {
  if (KeySlots.Count == 0) return kNoKeyRow;
  const uint32_t mask = KeySlots.Count - 1;
  const uint32_t hash = SlotHash(key, length);
  for (uint32_t at = hash & mask, slot; (slot = KeySlots[at]) != 0; at = (at + 1) & mask) {
    const uint32_t row = (slot & ~kSlotCheck) - 1;
    if (((slot ^ hash) & kSlotCheck) == 0 && RowKeyIs(row, key, length)) return row;
  }
  return kNoKeyRow;
}

uint32_t LanguageFile::FindKeyHash(const char* key) const {
  const uint32_t row = FindKeyRow(key, std::strlen(key));
  return row == kNoKeyRow ? 0 : StringKeyTable()[row].hash;
}

void LanguageFile::GrowEntries() {
  Entries.AddItems(1);
  --Entries.Count;
}

const char* LanguageFile::AddOtherKey(const char* key, size_t keyLength) {
  auto* copy = static_cast<char*>(PoolAllocate(KeyStorage, keyLength + 1));
  std::memcpy(copy, key, keyLength);
  copy[keyLength] = 0;
  OtherKeys.AddItems(1);
  OtherKeys[OtherKeys.Count - 1] = KeyPosition{copy, Entries.Count};
  return copy;
}

bool LanguageFile::GetText(const char* key, WChar* out, size_t capacity) const {
  if (Entries.Count == 0) return false;
  const uint32_t* begin = EntryKeyIndex.Data;
  const uint32_t* end = begin + EntryKeyIndex.Count;
  const uint32_t* at = std::lower_bound(begin, end, key,
                                        [&](uint32_t e, const char* k) { return KeyLess(Entries[e].key, k); });
  if (at == end || std::strcmp(Entries[*at].key, key) != 0) return false;
  CopyText(out, Entries[*at].value, capacity);
  return true;
}

bool LanguageFile::GetKeyById(uint32_t id, int kind, const WChar* name, char* out,
                              size_t capacity) const {
  if (Entries.Count == 0 || capacity == 0) return false;
  char prefix[1 + 80];
  if (kind == kLanguageString) {
    std::strcpy(prefix, "s");
  } else if (kind == kLanguageDialog || kind == kLanguageMenu) {
    prefix[0] = kind == kLanguageDialog ? '$' : '@';
    char ansi[80];
    WideToAnsi(name ? name : u"", ansi, sizeof ansi);
    std::strcpy(prefix + 1, ansi);
  } else {
    return false;
  }

  auto rows = StringKeyTable();
  const std::string_view wanted(prefix);
  auto before = [&](uint32_t row) {
    int order = PrefixOf(rows[row].key).compare(wanted);
    return order != 0 ? order < 0 : rows[row].id < id;
  };
  const uint32_t* begin = IdIndex.Data;
  const uint32_t* end = begin + IdIndex.Count;
  const uint32_t* at = std::partition_point(begin, end, before);
  if (at == end || rows[*at].id != id || PrefixOf(rows[*at].key) != wanted) return false;
  size_t length = std::min(std::strlen(rows[*at].key), capacity - 1);
  std::memcpy(out, rows[*at].key, length);
  out[length] = 0;
  return true;
}

bool LanguageFile::GetTextById(uint32_t id, WChar* out, size_t capacity, int kind,
                               const WChar* name) const {
  char key[80];
  return GetKeyById(id, kind, name, key, sizeof key) && GetText(key, out, capacity);
}

LanguageFile& Language() {
  static LanguageFile store;
  return store;
}
