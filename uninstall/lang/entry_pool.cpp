/*
 * Hands out storage by advancing Next through heap blocks of at least 64 KiB, recorded in Blocks,
 * and frees them all at once in PoolRelease.
 */
#include "lang/entry_pool.h"

#include <cstdlib>

namespace {
constexpr size_t kBlockBytes = 64 * 1024;
}

void* PoolAllocate(EntryPool& pool, size_t bytes) {
  // Rounds up to even (5 bytes become 6), so that Next stays on a two-byte boundary for UTF-16
  // text.
  bytes = (bytes + 1) & ~size_t(1);
  if (bytes > pool.Room) {
    // A request larger than a block gets a block of exactly its size; any room left in the
    // previous block is abandoned.
    size_t size = bytes > kBlockBytes ? bytes : kBlockBytes;
    pool.Blocks.AddItems(1);
    uint8_t*& slot = pool.Blocks[pool.Blocks.Count - 1];
    slot = nullptr;  // released safely when the allocation below fails
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (!block) ErrorHandler::MemoryError();
    slot = block;
    pool.Next = block;
    pool.Room = size;
  }
  void* at = pool.Next;
  pool.Next += bytes;
  pool.Room -= bytes;
  return at;
}

void PoolRelease(EntryPool& pool) {
  for (uint32_t i = 0; i < pool.Blocks.Count; ++i) std::free(pool.Blocks[i]);
  pool.Blocks.Release();
  pool.Next = nullptr;
  pool.Room = 0;
}
