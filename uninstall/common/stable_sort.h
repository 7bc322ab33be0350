#pragma once
// A stable sort of indexes (into something of the caller's) that needs no memory beyond its
// arguments: halves sorted and merged in place by rotations. Never quadratic, and one small piece
// of code for every caller; for lists that are short, or for when the heap has nothing to give.
#include <cstddef>
#include <cstdint>

// Whether the item at index a goes before the one at index b; `context` is the caller's.
using IndexLess = bool (*)(uint32_t a, uint32_t b, const void* context);

void StableSortIndexes(uint32_t* items, size_t count, IndexLess less, const void* context);
