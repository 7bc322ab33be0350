#include "contract/contract_machine_common.h"
#include "platform/sim/sim.h"

void PrepareContractMachine() { sim::Reset(); }

void SetTestEnvironmentVariable(const WChar* name, const WChar* value) {
  if (value)
    sim::SetEnvironmentVariable(name, std::u16string_view(value));
  else
    sim::SetEnvironmentVariable(name, std::nullopt);
}

std::u16string ScratchBase() { return u"C:\\users\\root\\Temp\\"; }
