#pragma once
// Sorts for the entry indexes of the language store. A big language file has tens of thousands
// of entries whose keys share long prefixes ("$SETUPCONTEXTITEMS:IDC_CONTEXT..."): comparison
// sorts spend most of their time comparing those prefixes again and again, so both indexes are
// built by radix sorts. Equal items end up in no particular order.
#include <cstdint>

#include "common/array.h"

struct KeyPosition {
  const char* key;
  uint32_t position;
};

// By key, byte-wise unsigned as strcmp orders.
void SortKeys(Array<KeyPosition>& items);

// By the upper 32 bits (the hash; the lower bits carry the position).
void SortHashes(Array<uint64_t>& items);
