#pragma once
// Storage for the keys of the language entries that no key table row holds: a few large blocks
// instead of a heap block per entry, so that a big file loads without thousands of allocations.
// Nothing is given back before the whole pool is released.
#include <cstddef>
#include <cstdint>

#include "common/array.h"

struct EntryPool {
  Array<uint8_t*> Blocks;
  uint8_t* Next = nullptr;
  size_t Room = 0;  // bytes left after Next in the newest block
};

// Storage of `bytes` bytes, aligned for UTF-16 text; out of memory ends the run (MemoryError).
void* PoolAllocate(EntryPool& pool, size_t bytes);
void PoolRelease(EntryPool& pool);
