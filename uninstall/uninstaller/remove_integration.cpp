#include "uninstaller/remove_integration.h"

#include <initializer_list>

#include "integration/associations.h"
#include "integration/integration_names.h"
#include "integration/integration_options.h"
#include "integration/restoration_record.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "platform/shell_notify.h"
#include "platform/win_constants.h"
#include "runtime/run_state.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;

// ".rev" comes back as it was recorded; without a record (an older version's setup) it goes
// while it is still ours, and a program that claimed it since keeps it whole.
void GiveBackRecoveryExtension() {
  if (!GiveBackFromRecord(u".rev", false, true) && HoldsOwnProgId(u".rev")) DeleteKeyTree(kHkcr, u".rev");
}
}  // namespace

void RemoveIntegration() {
  // A record shows that setup wrote to the registry: a settings file that came after it (an
  // installer's) changes nothing of what goes.
  const bool setupReachedRegistry = RestorationRecordExists();
  if (setupReachedRegistry && IsSettingsFileLoaded()) ReachRegistryDespiteSettingsFile();
  const bool ownKeysInRegistry = setupReachedRegistry && OwnKeysWereInRegistry();
  // All false: every writer takes its part away, or gives it back to its former owner. All that
  // is recorded comes back before the shell extension's removal clears the product's machine key.
  const IntegrationOptions none{};
  AssociateAll(none);
  GiveBackRecoveryExtension();
  platform::NotifyShellChange(win::kShcneAssocChanged, win::kShcnfFlush);
  RegisterShellExtensions(true, none);
  CreateShortcuts(none, nullptr, 0, nullptr);
  for (const WChar* key : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV"}) DeleteKeyTree(kHkcr, key);
  DeleteKeyTree(RegRoot::CurrentUser, u"");
  // What a setup without a settings file kept in the product's own keys goes from the registry too.
  if (ownKeysInRegistry && IsSettingsFileLoaded())
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) DeleteKeyTree(root, u"\\Software\\Norvex");
  ForgetAllRecords();
  // The installer that drives the msi mode owns these two.
  if (CurrentRun().MsiMode) return;
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
}
