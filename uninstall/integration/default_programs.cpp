/*
 * Lists the archiver under the machine's RegisteredApplications, with a Capabilities key that maps
 * each table extension to its group's ProgID, or removes both.
 */
#include "common/system_version.h"
#include "integration/extension_list.h"
#include "integration/shell_extension.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHklm = RegRoot::LocalMachine;
constexpr WChar kRegisteredApplicationsKey[] = u"\\Software\\RegisteredApplications";
constexpr WChar kCapabilitiesPath[] = u"Software\\Norvex\\Capabilities";
constexpr uint32_t kVista = 0x600;
}  // namespace

// Every extension of the table is listed, whatever the user ticked.
void RegisterDefaultPrograms(bool remove) {
  // Windows NT 6.0 or later; earlier systems get no listing.
  bool capable = WinNtVersion() >= kVista;
  if (remove) {
    if (capable) DeleteValue(kHklm, kRegisteredApplicationsKey, u"Norvex");
    // Unlike the listing value, this deletion runs whatever the Windows version.
    DeleteKeyTree(kHklm, u"");
    return;
  }
  if (!capable) return;
  WriteString(kHklm, kRegisteredApplicationsKey, u"Norvex", kCapabilitiesPath);
  WriteString(kHklm, u"Capabilities", u"ApplicationDescription", u"Norvex");
  for (const auto& group : ExtensionGroups)
    ForEachExtension(group.Extensions, [&](const WChar* extension) {
      WriteString(kHklm, u"Capabilities\\FileAssociations", extension, group.ProgId);
    });
}
