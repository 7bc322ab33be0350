#pragma once
// The language store: the entries of the language file "uninstall.lng" and their lookups.
#include <cstddef>
#include <cstdint>

#include "common/array.h"
#include "lang/entry_pool.h"
#include "platform/utf16.h"

constexpr size_t kLanguageKeyBytes = 49;         // an entry keeps this much of its key
constexpr size_t kLanguageValueChars = 65536;    // and this much of its value
constexpr uint32_t kLanguageTextChars = 1048576;  // text beyond this is not parsed

enum LanguageKind { kLanguageString = 0, kLanguageDialog = 1, kLanguageMenu = 2 };

struct LanguageEntry {
  uint32_t hash;  // of the key table row with this full key; 0 when none has it
  char* key;      // at most 49 bytes, ANSI code page
  WChar* value;   // at most 65,536 characters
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
  // an earlier load. False, with the store untouched, when the value buffer cannot be had.
  bool LoadText(const WChar* text);

  bool GetText(const char* key, WChar* out, size_t capacity) const;
  bool GetKeyById(uint32_t id, int kind, const WChar* name, char* out, size_t capacity) const;
  bool GetTextById(uint32_t id, WChar* out, size_t capacity, int kind, const WChar* name) const;
  bool IsRightToLeft() const { return RightToLeft; }
  void SetRightToLeft() { RightToLeft = true; }
  void Clear();

  // The parser's side of the store.
  uint32_t FindKeyHash(const char* key) const;  // hash of the key table row with this key, or 0
  void AddEntry(uint32_t hash, const char* key, const WChar* value, size_t length);
  void IndexKeyTable();
  void IndexEntries();
  void ReleaseEntries();

  Array<uint32_t> KeyIndex;  // key table rows by key
  Array<uint32_t> IdIndex;   // key table rows by (prefix, id)
  Array<LanguageEntry> Entries;
  Array<uint32_t> EntryHashIndex;
  Array<uint32_t> EntryKeyIndex;
  bool RightToLeft = false;
  // Own every entry's key and value; the keys apart, close together for sorting.
  EntryPool KeyStorage;
  EntryPool ValueStorage;
};

LanguageFile& Language();
