#include "contract/contract_machine_common.h"
#include "platform/sim/sim.h"

#include "lang/string_ids.h"

void PrepareContractMachine() {
  sim::Reset();
  sim::AddLibraryFile(TestLanguageLibraryPath(),
                      {{IDS_UNINSTTITLE, u"Norvex-Einrichtung"},
                       {IDS_UNINSTALLNVX, u"Norvex deinstallieren"},
                       {IDS_UNINSTALLCOMPLETED, u"Norvex wurde deinstalliert."}});
}

std::u16string TestLanguageLibraryPath() { return u"C:\\build\\tests\\lang\\de\\nvxlng.dll"; }

void SetTestEnvironmentVariable(const WChar* name, const WChar* value) {
  if (value)
    sim::SetEnvironmentVariable(name, std::u16string_view(value));
  else
    sim::SetEnvironmentVariable(name, std::nullopt);
}

std::u16string ScratchBase() { return u"C:\\users\\root\\Temp\\"; }
