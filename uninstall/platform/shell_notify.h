#pragma once
#include <cstdint>

namespace platform {
// SHChangeNotify(eventId, flags, NULL, NULL): tells the shell that something changed, such as
// the file associations (SHCNE_ASSOCCHANGED). With SHCNF_FLUSH it returns once delivered.
void NotifyShellChange(uint32_t eventId, uint32_t flags);
}  // namespace platform
