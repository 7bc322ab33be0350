#include "uninstaller/remove_integration.h"

#include <initializer_list>

#include "common/strings.h"
#include "integration/associations.h"
#include "integration/integration_names.h"
#include "integration/integration_options.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "platform/shell_notify.h"
#include "platform/win_constants.h"
#include "runtime/run_state.h"
#include "settings/registry_access.h"

namespace {
constexpr size_t kRevOwnerCapacity = 512;
}

void RemoveIntegration() {
  // All false: every writer takes its part away, or gives it back to its former owner.
  const IntegrationOptions none{};
  AssociateAll(none);
  platform::NotifyShellChange(win::kShcneAssocChanged, win::kShcnfFlush);
  RegisterShellExtensions(true, none);
  CreateShortcuts(none, nullptr, 0, nullptr);
  for (const WChar* key : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV"}) DeleteKeyTree(RegRoot::ClassesRoot, key);
  // ".rev" goes only while it is still ours: a program that claimed it since keeps it whole.
  WChar revOwner[kRevOwnerCapacity];
  ReadString(RegRoot::ClassesRoot, u".rev", nullptr, revOwner, u"", kRevOwnerCapacity);
  if (CompareNoCase(revOwner, kRecoveryProgId) == 0) DeleteKeyTree(RegRoot::ClassesRoot, u".rev");
  DeleteKeyTree(RegRoot::CurrentUser, u"");
  // The installer that drives the msi mode owns these two.
  if (CurrentRun().MsiMode) return;
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
}
