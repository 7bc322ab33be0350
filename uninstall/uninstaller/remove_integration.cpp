#include "uninstaller/remove_integration.h"

#include <initializer_list>

#include "app/run_state.h"
#include "integration/integration_options.h"
#include "settings/registry_access.h"

void RemoveIntegration() {
  IntegrationOptions none{};
  (void)none;
  for (const WChar* key : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV", u".rev"})
    DeleteKeyTree(RegRoot::ClassesRoot, key);
  DeleteKeyTree(RegRoot::CurrentUser, u"");
  if (CurrentRun().MsiMode) return;
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
}
