#pragma once
// What the registry access layer asks of the settings file "Norvex.ini". The settings file
// backend's own hooks are the default; tests may put others in their place. Until a file is
// found every operation goes to the registry.
#include "platform/utf16.h"

// How a settings entry is written to the file: a plain number, a quoted string, or "bin:" data.
enum class SettingsKind { Plain = 0, String = 1, Binary = 2 };

struct SettingsRedirect {
  // Searches for and loads the file on the first call; called before every registry operation,
  // also while the file is loading.
  void (*ensureLoaded)();
  bool (*isLoaded)();
  // The file's Global "Integration" flag: false keeps this tool off the registry altogether.
  bool (*integrationEnabled)();
  // The entries, by their full names ("HKCU\Setup\ShellExt", "Global\Integration"), compared
  // case-sensitively. `get` answers the first entry's text, or null; it stays valid until the
  // next change. `exact` false matches every name that begins with `name` (a key name, which
  // ends in a backslash).
  const WChar* (*get)(const WChar* name);
  void (*set)(const WChar* name, const WChar* text, SettingsKind kind);
  void (*remove)(const WChar* name, bool exact);
  bool (*any)(const WChar* name, bool exact);
};

// The hooks in use; the default ones find no file.
const SettingsRedirect& ActiveSettingsRedirect();
// Installs hooks that live as long as they are in use; null restores the default.
void UseSettingsRedirect(const SettingsRedirect* hooks);
