#pragma once
#include <cstdint>

namespace platform {
// The calling thread's last Win32 error, as the failing platform call left it.
uint32_t LastError();
void SetLastErrorCode(uint32_t error);
}  // namespace platform
