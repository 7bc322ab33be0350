/*
 * Splits a dot-separated extension list; each call copies up to the next dot and returns that
 * position.
 */
#include "integration/extension_list.h"

#include "common/strings.h"

const WChar* NextExtension(const WChar* list, WChar* out) {
  if (!list || list[0] == 0) return nullptr;
  CopyText(out, list, kExtensionCapacity);
  const WChar* next = list + 1;
  while (*next && *next != u'.') ++next;
  size_t length = size_t(next - list);
  if (length < kExtensionCapacity) out[length] = 0;
  return next;
}
