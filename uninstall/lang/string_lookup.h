#pragma once
// Texts by numeric string id, from the first source that has them: the language file, the
// language resource library, the executable's own string table.
#include <cstddef>
#include <cstdint>

#include "platform/modules.h"
#include "platform/utf16.h"

struct LanguageResources {
  platform::ModuleHandle ExeInstance = nullptr;
  platform::ModuleHandle ResourceInstance = nullptr;  // the library, or ExeInstance
  bool loaded = false;                                // a resource library is loaded
};

LanguageResources& Resources();

constexpr size_t kStringBufferCount = 8;

// One of 8 rotating buffers of 1024 characters: the ninth call reuses the first call's buffer.
const WChar* GetString(uint32_t id);
WChar* GetStringTo(uint32_t id, WChar* out, size_t capacity);

bool IsRightToLeft();

void ResetStringLookup();
