#include "support/exe_resources.h"

#include "platform/sim/sim.h"

void InstallExeResources() {
  sim::Module* exe = sim::FindModule(sim::kExeModule);
  exe->strings = {
#include "exe_strings.inc"
  };
  exe->resources = {{14, u"NVXICON"}};
}
