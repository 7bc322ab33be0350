#include "settings/settings_redirect.h"

namespace {
constexpr SettingsRedirect kNoSettingsFile = {
    [] {},
    [] { return false; },
    [] { return true; },
    [](const WChar*) -> const WChar* { return nullptr; },
    [](const WChar*, const WChar*, SettingsKind) {},
    [](const WChar*, bool) {},
    [](const WChar*, bool) { return false; },
};

const SettingsRedirect* active = &kNoSettingsFile;
}  // namespace

const SettingsRedirect& ActiveSettingsRedirect() { return *active; }

void UseSettingsRedirect(const SettingsRedirect* hooks) { active = hooks ? hooks : &kNoSettingsFile; }
