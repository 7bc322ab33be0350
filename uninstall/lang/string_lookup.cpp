/*
 * Looks up texts by string id in three places in turn: the language file, the resource library,
 * then the executable. GetString writes into eight buffers in rotation, so each result stays valid
 * until eight more calls have been made.
 */
#include "lang/string_lookup.h"

#include "common/strings.h"
#include "lang/language_file.h"

namespace {
struct StringBuffers {
  WChar text[kStringBufferCount][kMessageCapacity];
  size_t counter = 0;
};

StringBuffers& buffers() {
  static StringBuffers b;
  return b;
}
}  // namespace

LanguageResources& Resources() {
  static LanguageResources r;
  return r;
}

const WChar* GetString(uint32_t id) {
  auto& b = buffers();
  // The counter moves before use: after a reset the first call writes buffer 1 and the eighth
  // writes buffer 0.
  b.counter = (b.counter + 1) % kStringBufferCount;
  return GetStringTo(id, b.text[b.counter], kMessageCapacity);
}

WChar* GetStringTo(uint32_t id, WChar* out, size_t capacity) {
  if (capacity == 0) return out;
  out[0] = 0;
  if (Language().GetTextById(id, out, capacity, 0, nullptr)) return out;
  // The capacity is capped at the largest int, since LoadStringFrom takes an int.
  int cap = int(capacity > 0x7FFFFFFF ? 0x7FFFFFFF : capacity);
  const auto& r = Resources();
  if (platform::LoadStringFrom(r.ResourceInstance, id, out, cap) > 0) return out;
  out[0] = 0;
  platform::LoadStringFrom(r.ExeInstance, id, out, cap);
  return out;
}

bool IsRightToLeft() { return Language().IsRightToLeft(); }

void ResetStringLookup() {
  buffers().counter = 0;
  Resources() = LanguageResources{};
}
