#pragma once
#include <string_view>
#include <vector>

// Gives the simulated executable the resources of the real one: its string table, its icon and
// its three dialogs.
void InstallExeResources();

// The resource scripts of the executable's dialogs (the control ids first), as built.
const std::vector<std::string_view>& ProductDialogScripts();
