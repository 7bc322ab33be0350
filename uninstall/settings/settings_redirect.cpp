/*
 * Keeps the hooks in use as a pointer. It starts at a constant table that routes every hook to the
 * settings file and its store, and null restores that table.
 */
#include "settings/settings_redirect.h"

#include "settings/settings_file.h"
#include "settings/settings_store.h"

namespace {
constexpr SettingsRedirect kSettingsFile = {
    EnsureSettingsLoaded, IsSettingsFileLoaded, IsIntegrationEnabled, SettingsGet,
    SettingsSet,          SettingsDelete,       SettingsAny,
};

const SettingsRedirect* active = &kSettingsFile;
}  // namespace

const SettingsRedirect& ActiveSettingsRedirect() { return *active; }

void UseSettingsRedirect(const SettingsRedirect* hooks) { active = hooks ? hooks : &kSettingsFile; }
