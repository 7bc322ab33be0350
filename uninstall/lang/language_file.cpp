#include "lang/language_file.h"

#include <cstdlib>

// The parser and the lookups arrive with the language file format; until then the store stays
// empty and every lookup falls back to the resource strings.
LanguageFile::~LanguageFile() { Clear(); }

void LanguageFile::Clear() {
  for (uint32_t i = 0; i < Entries.Count; ++i) {
    std::free(Entries[i].key);
    std::free(Entries[i].value);
  }
  Entries.Release();
  KeyIndex.Release();
  IdIndex.Release();
  EntryHashIndex.Release();
  EntryKeyIndex.Release();
  RightToLeft = false;
}

void LanguageFile::Load(const WChar*) {}

bool LanguageFile::GetText(const char*, WChar*, size_t) const { return false; }

bool LanguageFile::GetKeyById(uint32_t, int, const WChar*, char*, size_t) const { return false; }

bool LanguageFile::GetTextById(uint32_t id, WChar* out, size_t capacity, int kind,
                               const WChar* name) const {
  char key[80];
  return GetKeyById(id, kind, name, key, sizeof key) && GetText(key, out, capacity);
}

LanguageFile& Language() {
  static LanguageFile store;
  return store;
}
