#pragma once
#include <string>
#include <vector>

#include "platform/sim/sim.h"

// True when the calls occur in the record in this order (other calls may stand between them).
inline bool CalledInOrder(const std::vector<std::string>& calls) {
  size_t next = 0;
  for (const auto& c : sim::CallLog())
    if (next < calls.size() && c == calls[next]) ++next;
  return next == calls.size();
}
