#pragma once
// The language store: the entries of the language file "uninstall.lng" and their lookups.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/array.h"
#include "lang/entry_pool.h"
#include "lang/index_sort.h"
#include "lang/string_key_table.h"
#include "platform/utf16.h"

constexpr size_t kLanguageKeyBytes = 49;         // an entry keeps this much of its key
constexpr size_t kLanguageValueChars = 65536;    // and this much of its value
constexpr uint32_t kLanguageTextChars = 1048576;  // text beyond this is not parsed

enum LanguageKind { kLanguageString = 0, kLanguageDialog = 1, kLanguageMenu = 2 };

// What the parser meets, for a program that checks a language file; the tool itself passes none.
// `line` points at the first character of the line in the parsed text.
enum class LanguageSection { Strings, Dialog, Menu, Direction, Unknown };

class LanguageParseObserver {
 public:
  virtual ~LanguageParseObserver() = default;
  // A section line; `word` is the dialog or menu name or the direction word (empty for the other
  // kinds), as read.
  virtual void SectionLine(const WChar* line, LanguageSection kind, const WChar* word, size_t wordLength) = 0;
  // A key line that gave an entry: the full key before the cut to kLanguageKeyBytes, the value's
  // text as written (escapes and quotes still in it) and the value as stored.
  virtual void EntryLine(const WChar* line, const char* fullKey, const WChar* written, size_t writtenLength,
                         const WChar* value, size_t valueLength) = 0;
  // A line that starts like a key but gives no entry: no space, tab or comma within its first
  // 99 characters.
  virtual void IgnoredKeyLine(const WChar* line) = 0;
};

struct LanguageEntry {
  uint32_t hash;    // of the key table row with this full key; 0 when none has it
  const char* key;  // at most 49 bytes, ANSI code page
  WChar* value;     // at most 65,536 characters
};

class LanguageFile {
 public:
  LanguageFile() = default;
  LanguageFile(const LanguageFile&) = delete;
  LanguageFile& operator=(const LanguageFile&) = delete;
  ~LanguageFile();

  // A path without a backslash is taken from the executable's folder. Silent: a file that cannot
  // be read or holds no start marker leaves the store as it was.
  void Load(const WChar* path);
  // Parses a decoded, terminated text that begins with the marker line, replacing the entries of
  // an earlier load. False, with the store untouched, when the room for the values cannot be had.
  bool LoadText(const WChar* text, LanguageParseObserver* observer = nullptr);
  // The same for a text whose terminator is text[length] (a NUL before it also ends the text).
  bool LoadText(const WChar* text, size_t length, LanguageParseObserver* observer = nullptr);

  bool GetText(const char* key, WChar* out, size_t capacity) const;
  bool GetKeyById(uint32_t id, int kind, const WChar* name, char* out, size_t capacity) const;
  bool GetTextById(uint32_t id, WChar* out, size_t capacity, int kind, const WChar* name) const;
  bool IsRightToLeft() const { return RightToLeft; }
  void SetRightToLeft() { RightToLeft = true; }
  void Clear();

  // The parser's side of the store.
  static constexpr uint32_t kNoKeyRow = UINT32_MAX;
  // The key table row with this key of `length` bytes, or kNoKeyRow.
  uint32_t FindKeyRow(const char* key, size_t length) const;
  uint32_t FindKeyHash(const char* key) const;  // hash of the key table row with this key, or 0
  // `row` from FindKeyRow with the whole key; the entry's hash is that row's. `key` has
  // `keyLength` bytes, at most kLanguageKeyBytes; `value` is a terminated text in Values.
  // A row's entry keeps the row's own key. Until IndexEntries the entry's hash field holds `row`.
  void AddEntry(uint32_t row, const char* key, size_t keyLength, WChar* value) {
    const char* stored;
    if (row != kNoKeyRow) {
      stored = KeyRows[row].key;
      ++RowEntries[row];
    } else {
      stored = AddOtherKey(key, keyLength);
    }
    if (Entries.Count == Entries.Capacity) GrowEntries();
    Entries.Data[Entries.Count++] = LanguageEntry{row, stored, value};
  }
  void GrowEntries();  // room for one more entry, or the end of the run
  // A copy of a key that is no row's, listed in OtherKeys for the next entry.
  const char* AddOtherKey(const char* key, size_t keyLength);
  // Whether key table row `row` has this key of `length` bytes.
  bool RowKeyIs(uint32_t row, const char* key, size_t length) const {
    return KeyLengths[row] == length && std::memcmp(KeyRows[row].key, key, length) == 0;
  }
  void IndexKeyTable();
  void IndexEntries();
  void ReleaseEntries();

  const StringKeyRow* KeyRows = nullptr;  // the key table, once indexed
  Array<uint32_t> KeyIndex;  // key table rows by key
  Array<uint32_t> KeySlots;  // key table rows + 1 by a hash of the key, 0 for a free slot
  Array<uint32_t> KeyLengths;  // per key table row, its key's length
  Array<uint32_t> HashOrder;  // key table rows by hash
  Array<uint32_t> IdIndex;   // key table rows by (prefix, id)
  Array<LanguageEntry> Entries;
  Array<uint32_t> EntryHashIndex;
  Array<uint32_t> EntryKeyIndex;
  // While loading: per key table row, how many entries have its key, and the entries whose key
  // no row has.
  Array<uint32_t> RowEntries;
  Array<KeyPosition> OtherKeys;
  bool RightToLeft = false;
  // Own the keys that are no key table row's (the others are the rows' own), close together for
  // sorting, and every value, in one block as long as the text parsed.
  EntryPool KeyStorage;
  WChar* Values = nullptr;
};

LanguageFile& Language();
