#pragma once
// The lines of the settings file "Norvex.ini": "name=value" with the value plain, in double quotes,
// or after "bin:". Values are not escaped.
#include <string>
#include <string_view>

#include "settings/settings_store.h"

struct SettingsLine {
  std::u16string_view name, text;
  SettingsKind kind;
};

// An entry is a line that begins with an ASCII letter and holds an equals sign: the name is what
// comes before the first one, unchanged. A value in quotes loses the opening quote and one at the
// very end; "bin:" is dropped. False for every other line (sections, comments, stray text).
bool ParseSettingsLine(std::u16string_view line, SettingsLine& out);

// The whole file as written: UTF-16LE with its byte-order mark, one entry a line in name order,
// each line ending in CR LF.
std::string FormatSettingsFile(const SettingsEntries& entries);
