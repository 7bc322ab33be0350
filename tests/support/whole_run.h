#pragma once
// Whole runs of the tool on the simulated machine, each a new process started with its own
// command line: setup with the defaults, then the full uninstall, as the installer and the list
// of installed programs start them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"

// The installed product as the installer leaves it: its files (listed in "Uninstall.lst") in the
// installation folder, the running tool among them, the system's command interpreter, and the
// classes Windows has before any setup.
void PlantInstalledProduct();

// One process of the tool with these switches after the executable's path, from start-up to its
// release at exit; answers the exit status.
int RunToolProcess(std::u16string_view switches);

// The registry and the files the product may write: its own keys and values, the installation
// folder and its shortcuts. Everything else belongs to Windows or to other
// programs.
bool IsProductRegistryLine(std::string_view line);
const std::vector<std::u16string>& ProductFileLocations();

// The lines of other programs' keys and values, as a snapshot shows them.
std::vector<std::string> ForeignRegistry(const sim::RegistrySnapshot& snapshot);
// What changed in other programs' keys and values: "- " lines gone, "+ " lines new.
std::string ForeignRegistryChanges(const sim::RegistrySnapshot& before, const sim::RegistrySnapshot& after);
// What changed in other programs' files.
std::string ForeignFileChanges(const sim::FileSnapshot& before, const sim::FileSnapshot& after);
