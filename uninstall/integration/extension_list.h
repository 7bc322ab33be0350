#pragma once
// Walking an extension list such as ".bz2.tbz2.bz.tbz" one extension at a time.
#include <cstddef>

#include "platform/utf16.h"

constexpr size_t kExtensionCapacity = 50;

// The first extension of `list` into `out` (kExtensionCapacity characters, cut there); answers
// the rest of the list, or null when `list` is empty.
const WChar* NextExtension(const WChar* list, WChar* out);

template <class Visit>
void ForEachExtension(const WChar* list, Visit visit) {
  WChar extension[kExtensionCapacity];
  while ((list = NextExtension(list, extension)) != nullptr) visit(static_cast<const WChar*>(extension));
}
