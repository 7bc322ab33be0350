#pragma once
// A simulated machine for the integration writers: the product's files beside the tool, the
// classes a Windows installation has before setup, and short names for where keys are stored.
#include <optional>
#include <string>
#include <string_view>

#include "integration/integration_options.h"
#include "platform/sim/sim_registry.h"
#include "support/fresh_process.h"

// Where the simulated tool runs from.
inline const std::u16string kInstallFolder = u"C:\\Program Files (x86)\\Norvex";
inline const std::u16string kArchiver = kInstallFolder + u"\\Norvex.exe";

// HKEY_CLASSES_ROOT as stored (both views share the keys used here, CLSIDs aside).
inline std::u16string Classes(std::u16string_view key) { return u"HKLM\\Software\\Classes\\" + std::u16string(key); }
// HKEY_LOCAL_MACHINE\Software\<key> as the 32-bit program sees it: under Wow6432Node on 64-bit
// Windows.
std::u16string Software32(std::u16string_view key);
inline std::u16string Software64(std::u16string_view key) { return u"HKLM\\Software\\" + std::u16string(key); }
inline std::u16string Settings(std::u16string_view key) {
  return key.empty() ? u"HKCU\\Software\\Norvex" : u"HKCU\\Software\\Norvex\\" + std::u16string(key);
}

// "Norvex.exe", "nvxext.dll" and "nvxext64.dll" beside the tool.
void PlaceProductFiles();
// The shell's handler lists and "exefile", as Windows has them.
void PlantWindowsClasses();
// An extension owned by another program: its default value names `progId`, and when
// `shellNew` is given, its ShellNew key holds that value ("NullFile" = "", or "FileName").
void PlantExtension(std::u16string_view extension, std::u16string_view progId,
                    std::optional<std::pair<std::u16string, std::u16string>> shellNew = std::nullopt);

// A fresh process whose texts come from the executable's string table, with OLE started and the
// product's files beside the tool. The registry is laid out on first use: a test may still change
// sim::machine().os before it touches the registry.
class IntegrationMachine : public FreshProcess {
 protected:
  void SetUp() override;
};

// The options the settings dialog offers on a fresh machine.
IntegrationOptions DefaultOptions();
// The record of the removal: every flag false.
inline IntegrationOptions NoOptions() { return IntegrationOptions{}; }

// What changed in the registry since `before`, as DiffRegistry shows it: empty when nothing.
inline std::string RegistryChanges(const sim::RegistrySnapshot& before) {
  return sim::DiffRegistry(before, sim::SnapshotRegistry());
}

// The default value of HKCR\<key>, when there is one.
std::optional<std::u16string> ClassDefault(std::u16string_view key);

// The removal of uninstall mode: the writers with an all-false record, then the ProgIDs, the
// settings, the uninstall entry and App Paths.
void RemoveWhatSetupWrote();
