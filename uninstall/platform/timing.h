#pragma once
#include <cstdint>

namespace platform {
// Sleep: suspends the thread for the given milliseconds.
void SleepFor(uint32_t milliseconds);
}  // namespace platform
