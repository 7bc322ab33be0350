/*
 * Records each shell change notification on the simulated machine instead of broadcasting it.
 */
#include "platform/shell_notify.h"
#include "platform/sim/sim.h"

namespace platform {
void NotifyShellChange(uint32_t eventId, uint32_t flags) {
  sim::detail::Enter("SHChangeNotify");
  sim::machine().shellNotifications.push_back({eventId, flags});
}
}  // namespace platform
