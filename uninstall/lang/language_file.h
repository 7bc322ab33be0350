#pragma once
// The language store: the entries of the language file "uninstall.lng" and their lookups.
#include <cstddef>
#include <cstdint>

#include "common/array.h"
#include "platform/utf16.h"

struct LanguageEntry {
  uint32_t hash;
  char* key;     // owned, at most 49 bytes
  WChar* value;  // owned, at most 65,536 characters
};

class LanguageFile {
 public:
  LanguageFile() = default;
  LanguageFile(const LanguageFile&) = delete;
  LanguageFile& operator=(const LanguageFile&) = delete;
  ~LanguageFile();

  void Load(const WChar* path);
  bool GetText(const char* key, WChar* out, size_t capacity) const;
  bool GetKeyById(uint32_t id, int kind, const WChar* name, char* out, size_t capacity) const;
  bool GetTextById(uint32_t id, WChar* out, size_t capacity, int kind, const WChar* name) const;
  bool IsRightToLeft() const { return RightToLeft; }
  void SetRightToLeft() { RightToLeft = true; }
  void Clear();

  Array<uint32_t> KeyIndex;
  Array<uint32_t> IdIndex;
  Array<LanguageEntry> Entries;
  Array<uint32_t> EntryHashIndex;
  Array<uint32_t> EntryKeyIndex;
  bool RightToLeft = false;
};

LanguageFile& Language();
