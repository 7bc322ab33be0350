#pragma once

// Gives the simulated executable the resources of the real one: its string table and its icon.
void InstallExeResources();
