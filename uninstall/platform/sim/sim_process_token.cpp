// The token of the process as the machine describes it.
#include "platform/process_token.h"
#include "platform/sim/sim.h"

namespace platform {
bool QueryProcessToken(TokenFacts& facts) {
  if (sim::detail::Fails("GetTokenInformation")) return false;
  facts = {sim::machine().token.elevated, sim::machine().token.localSystem};
  return true;
}
}  // namespace platform
