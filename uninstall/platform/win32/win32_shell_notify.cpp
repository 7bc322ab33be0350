/*
 * Tells the shell that files or folders changed, without naming any items.
 */
#include "platform/shell_notify.h"
#include "platform/win32/win32_text.h"

#include <shlobj.h>

namespace platform {
void NotifyShellChange(uint32_t eventId, uint32_t flags) {
  ::SHChangeNotify(LONG(eventId), flags, nullptr, nullptr);
}
}  // namespace platform
