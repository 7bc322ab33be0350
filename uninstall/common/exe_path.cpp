/*
 * Reads the executable's full path into a terminated buffer.
 */
#include "common/exe_path.h"

#include "platform/modules.h"

void GetExePath(WChar* dest, size_t n) {
  if (n == 0) return;
  // The size is clamped to what a 32-bit count can carry.
  uint32_t capacity = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n);
  uint32_t length = platform::ModuleFileName(nullptr, dest, capacity);
  // A cut path is terminated in the last slot.
  dest[length < capacity ? length : capacity - 1] = 0;
}
