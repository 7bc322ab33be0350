/*
 * Backs the contract machine with the simulation. Each preparation resets it, installs the German
 * language library and registers the executable's dialog templates, along with resource entries
 * that let them be found by type and name. Environment variables go to the simulation's own table,
 * and the scratch base is a fixed path.
 */
#include "contract/contract_machine_common.h"
#include "contract/contract_templates.h"
#include "platform/sim/sim.h"

#include "lang/string_ids.h"

void PrepareContractMachine() {
  sim::Reset();
  sim::AddLibraryFile(TestLanguageLibraryPath(),
                      {{IDS_UNINSTTITLE, u"Norvex-Einrichtung"},
                       {IDS_UNINSTALLNVX, u"Norvex deinstallieren"},
                       {IDS_UNINSTALLCOMPLETED, u"Norvex wurde deinstalliert."}});
  // The executable's resources: the suite's dialogs and the icon one of them shows.
  sim::AddDialogTemplates(ContractTemplates());
  auto& resources = sim::FindModule(sim::kExeModule)->resources;
  // In the Windows resource numbering, 14 is the group icon type and 5 is the dialog type.
  resources.push_back({14, u"NVXICON"});
  for (const auto& t : ContractTemplates()) resources.push_back({5, t.name});
}

std::u16string TestLanguageLibraryPath() { return u"C:\\build\\tests\\lang\\de\\nvxlng.dll"; }

void SetTestEnvironmentVariable(const WChar* name, const WChar* value) {
  // A null value is passed on as nullopt, which removes the variable.
  if (value)
    sim::SetEnvironmentVariable(name, std::u16string_view(value));
  else
    sim::SetEnvironmentVariable(name, std::nullopt);
}

std::u16string ScratchBase() { return u"C:\\users\\root\\Temp\\"; }
