#pragma once
// The built-in table that links numeric ids to language-file keys: message strings ("s:NAME")
// and dialog items ("$DIALOG:NAME"). Read-only data, walked by the language store.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct StringKeyRow {
  uint32_t hash;  // HashKey(key)
  uint32_t id;    // string id or control id; 0 for the SIZE and CAPTION rows of a dialog
  const char* key;
};

// FNV-1a over the key's bytes. Nothing searches by it; it only orders the entry hash index.
constexpr uint32_t HashKey(std::string_view key) {
  uint32_t h = 2166136261u;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

std::span<const StringKeyRow> StringKeyTable();
