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
  IdIndex.Release();
  RightToLeft = false;
}

void LanguageFile::ReleaseEntries() {
  Entries.Release();
  EntryHashIndex.Release();
  EntryKeyIndex.Release();
  PoolRelease(KeyStorage);
  PoolRelease(ValueStorage);
}

void LanguageFile::Load(const WChar* path) {
  WChar name[kPathCapacity];
  ResolvePath(path, name);
  File file;
  if (!file.Open(name, kFileOpenShareWrite)) return;
  int64_t position;
  bool wide;
  if (!FindLanguageMarker(file, position, wide)) return;
  WChar* text = ReadLanguageText(file, position, wide);
  if (!text) return;
  std::unique_ptr<WChar, decltype(&std::free)> owned(text, &std::free);
  LoadText(text);
}

void LanguageFile::IndexKeyTable() {
  auto rows = StringKeyTable();
  FillPositions(KeyIndex, uint32_t(rows.size()));
  std::sort(KeyIndex.Data, KeyIndex.Data + KeyIndex.Count,
            [&](uint32_t a, uint32_t b) { return KeyLess(rows[a].key, rows[b].key); });
  FillPositions(IdIndex, uint32_t(rows.size()));
  std::sort(IdIndex.Data, IdIndex.Data + IdIndex.Count, [&](uint32_t a, uint32_t b) {
    int order = PrefixOf(rows[a].key).compare(PrefixOf(rows[b].key));
    return order != 0 ? order < 0 : rows[a].id < rows[b].id;
  });
}

void LanguageFile::IndexEntries() {
  const uint32_t count = Entries.Count;
  // Sorting (hash, position) pairs directly keeps the entries out of the comparisons.
  Array<uint64_t> byHash(count);
  for (uint32_t i = 0; i < count; ++i) byHash[i] = uint64_t(Entries[i].hash) << 32 | i;
  SortHashes(byHash);
  EntryHashIndex.Resize(count);
  for (uint32_t i = 0; i < count; ++i) EntryHashIndex[i] = uint32_t(byHash[i]);

  Array<KeyPosition> byKey(count);
  for (uint32_t i = 0; i < count; ++i) byKey[i] = KeyPosition{Entries[i].key, i};
  SortKeys(byKey);
  EntryKeyIndex.Resize(count);
  for (uint32_t i = 0; i < count; ++i) EntryKeyIndex[i] = byKey[i].position;
}

uint32_t LanguageFile::FindKeyHash(const char* key) const {
  auto rows = StringKeyTable();
  const uint32_t* begin = KeyIndex.Data;
  const uint32_t* end = begin + KeyIndex.Count;
  const uint32_t* at = std::lower_bound(begin, end, key, [&](uint32_t row, const char* k) {
    return KeyLess(rows[row].key, k);
  });
  return at != end && std::strcmp(rows[*at].key, key) == 0 ? rows[*at].hash : 0;
}

void LanguageFile::AddEntry(uint32_t hash, const char* key, const WChar* value, size_t length) {
  size_t keyBytes = std::strlen(key) + 1;
  auto* keyCopy = static_cast<char*>(PoolAllocate(KeyStorage, keyBytes));
  std::memcpy(keyCopy, key, keyBytes);
  auto* valueCopy = static_cast<WChar*>(PoolAllocate(ValueStorage, (length + 1) * sizeof(WChar)));
  std::memcpy(valueCopy, value, length * sizeof(WChar));
  valueCopy[length] = 0;
  Entries.AddItems(1);
  Entries[Entries.Count - 1] = LanguageEntry{hash, keyCopy, valueCopy};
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
