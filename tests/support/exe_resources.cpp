/*
 * Gives the simulated executable the real one's string table, dialog templates and resource list.
 * The dialog scripts are parsed only once into a static vector, but each call assigns the string
 * table and resource list again.
 */
#include "support/exe_resources.h"

#include "platform/sim/sim.h"
#include "platform/sim/sim_desktop.h"

const std::vector<std::string_view>& ProductDialogScripts() {
  static const std::vector<std::string_view> scripts = {
#include "dialog_scripts.inc"
  };
  return scripts;
}

void InstallExeResources() {
  sim::Module* exe = sim::FindModule(sim::kExeModule);
  exe->strings = {
#include "exe_strings.inc"
  };
  static const std::vector<sim::DialogTemplate> dialogs = sim::ParseDialogScripts(ProductDialogScripts());
  sim::AddDialogTemplates(dialogs);
  exe->resources = {{14, u"NVXICON"}, {5, u"SETUPDLG"}, {5, u"SETUPCONTEXTITEMS"}, {5, u"DONEDLG"}};
}
