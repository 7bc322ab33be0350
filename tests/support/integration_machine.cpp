/*
 * Builds the simulated machine the integration tests run on. SetUp chains the fresh-process reset
 * with the executable as both resource handles, a started OLE and the product's files. The helpers
 * then plant what Windows and other programs own before setup, and read results back through the
 * same simulated registry. Key paths are plain strings in the stored HKLM/HKCU layout, and
 * Software32 reads the OS facts at each call.
 */
#include "support/integration_machine.h"

#include "integration/associations.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim_files.h"
#include "settings/registry_access.h"
#include "uninstaller/remove_integration.h"

// The prefix is chosen at each call, so a test that changes sim::machine().os first gets the other
// view: Software32(u"Norvex") is HKLM\Software\Wow6432Node\Norvex with wow64 set and
// HKLM\Software\Norvex without it.
std::u16string Software32(std::u16string_view key) {
  std::u16string prefix = sim::machine().os.wow64 ? u"HKLM\\Software\\Wow6432Node\\" : u"HKLM\\Software\\";
  return prefix + std::u16string(key);
}

// The base SetUp runs first because it calls sim::Reset and ResetProcessState, which would discard
// handles, flags or files set before it.
void IntegrationMachine::SetUp() {
  FreshProcess::SetUp();
  // Both handles name the executable's module, so texts are looked up in its own string table.
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  sim::machine().oleStarted = true;  // as the entry leaves it before any dialog
  PlaceProductFiles();
}

// Each file's whole content is the two bytes "MZ".
void PlaceProductFiles() {
  for (const char16_t* name : {u"Norvex.exe", u"nvxext.dll", u"nvxext64.dll"})
    sim::MakeFile(kInstallFolder + u"\\" + name, "MZ");
}

// The handler lists are created empty. The writers then add entries under keys that already exist,
// and a removal that restores the registry must leave these keys standing.
void PlantWindowsClasses() {
  for (const char16_t* key : {u"*\\shellex\\ContextMenuHandlers", u"Folder\\shellex\\ContextMenuHandlers",
                              u"Folder\\shellex\\DragDropHandlers", u"Drive\\shellex\\DragDropHandlers",
                              u"lnkfile\\shellex\\ContextMenuHandlers", u"exefile\\shellex\\PropertySheetHandlers"})
    sim::AddRegistryKey(Classes(key));
  // "exefile" gets a default value as well, so snapshot comparisons cover a value Windows owns and
  // not only bare keys.
  sim::PutRegistryValue(Classes(u"exefile"), u"", sim::StringValue(u"Application"));
}

// Two values are always written: the extension's default value names progId, and the ProgID gets a
// description. With shellNew {u"NullFile", u""}, .zip\ShellNew also gets NullFile = "".
void PlantExtension(std::u16string_view extension, std::u16string_view progId,
                    std::optional<std::pair<std::u16string, std::u16string>> shellNew) {
  sim::PutRegistryValue(Classes(extension), u"", sim::StringValue(progId));
  sim::PutRegistryValue(Classes(progId), u"", sim::StringValue(u"Another program's file"));
  if (shellNew)
    sim::PutRegistryValue(Classes(extension) + u"\\ShellNew", shellNew->first, sim::StringValue(shellNew->second));
}

// Loads into a default-constructed record, so the result depends on what the machine holds at the
// call. With .jar and .iso planted for other programs, the apply test finds Associate[11] and
// Associate[12] false.
IntegrationOptions DefaultOptions() {
  IntegrationOptions options;
  LoadIntegrationOptions(options);
  return options;
}

// Answers nullopt when the key or its default value is absent, as for a key that had no default
// before the take-over.
std::optional<std::u16string> ClassDefault(std::u16string_view key) {
  return sim::GetRegistryString(Classes(key), u"");
}

// Delegates to RemoveIntegration, the same removal the uninstall mode runs.
void RemoveWhatSetupWrote() { RemoveIntegration(); }
