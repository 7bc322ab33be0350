#pragma once
// The dialog templates the contract suite's executable carries, read from the scripts that built
// them: the product's three dialogs and the suite's own "PROBEDLG" and "MIRROREDDLG".
#include <vector>

#include "platform/sim/sim_desktop.h"

const std::vector<sim::DialogTemplate>& ContractTemplates();
const sim::DialogTemplate& ContractTemplate(const char16_t* name);
