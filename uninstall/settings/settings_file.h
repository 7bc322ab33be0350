#pragma once
// The settings file "Norvex.ini". When the executable's folder holds one, or else
// "<application data>\Norvex" does, the product's own settings live in it for the whole run
// instead of the registry: it is read on the first registry operation, changed in memory, and
// written back at exit. Its Global flags "AppData", "Integration" and "SaveSettings" are kept as
// entries of their own (0 or 1); Integration 0 keeps this tool off the registry altogether, and
// SaveSettings 0 keeps the file as it is.

// Searches for and reads the file, once a run. Memory running out while the file is read keeps
// what was read by then, and the file counts as loaded.
void EnsureSettingsLoaded();
bool IsSettingsFileLoaded();
// The Integration flag (true without a settings file). Asking loads the file first.
bool IsIntegrationEnabled();
// Lets this run reach the registry although the file's Integration flag is off (the flag itself
// stays as the file has it): an uninstall must take away what a setup wrote before the file came.
void ReachRegistryDespiteSettingsFile();
// Whether the loaded file is still where it was found: one deleted during the run (by the
// uninstall list) is not written again at exit.
bool SettingsFileStillPresent();
// Writes the entries back, in name order; false, with the file as it was, when nothing is loaded,
// SaveSettings is 0, or the file cannot be written. Nothing in memory changes.
bool SaveSettingsFile();
// The entries dropped, nothing loaded and the search not yet made (the flags stay).
void FreeSettings();
// As in a new process: no entries, no search made, every flag on.
void ResetSettingsFile();
