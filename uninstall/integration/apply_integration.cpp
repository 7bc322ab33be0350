/*
 * Applies the whole integration in a fixed order: App Paths, setup note, shell extensions,
 * associations, ProgIDs, then shortcuts. It stops early when either rights-gated registration
 * fails.
 */
#include "common/file_ops.h"
#include "common/strings.h"
#include "integration/associations.h"
#include "integration/restoration_record.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"

bool ApplyIntegration(const IntegrationOptions& options, WChar* groupPathOut, size_t capacity) {
  // Without administrator rights nothing is written, and no shortcut points to an unregistered
  // archiver.
  if (!RegisterAppPath()) return false;
  NoteSetupRun(!IsSettingsFileLoaded());
  RegisterShellExtensions(false, options);
  AssociateAll(options);
  if (!RegisterProgIds()) return false;
  WChar icon[kPathCapacity];
  ReadStringHKCU(u"Interface\\Themes", u"ShellExtIcon", icon, u"", kPathCapacity);
  // The icon from the settings is passed to the shortcuts only when it names an existing file;
  // otherwise they get null.
  bool haveIcon = icon[0] != 0 && IsExistingFile(icon);
  CreateShortcuts(options, groupPathOut, capacity, haveIcon ? icon : nullptr);
  return true;
}
