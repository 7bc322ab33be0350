#pragma once
// The lines of the settings file "Norvex.ini": "name=value" with the value plain, in double quotes,
// or after "bin:". Values are not escaped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_store.h"

struct SettingsLine {
  std::u16string_view name, text;
  SettingsKind kind;
};

// An entry is a line that begins with an ASCII letter and holds an equals sign: the name is what
// comes before the first one, unchanged. A value in quotes loses the opening quote and one at the
// very end; "bin:" is dropped. False for every other line (sections, comments, stray text).
bool ParseSettingsLine(std::u16string_view line, SettingsLine& out);
// The same for a line whose first equals sign (or its length, without one) is known.
bool ParseSettingsLine(std::u16string_view line, size_t equals, SettingsLine& out);

// Whether one line can carry the entry, so that it reads back as it was written: a name that
// begins with an ASCII letter and holds no equals sign and no line break, and a text without a
// line break (values are not escaped); a plain or "bin:" text also may not end in a blank (lines
// are read without their trailing blanks), and a plain one may not begin as the other kinds do.
bool FitsSettingsLine(std::u16string_view name, std::u16string_view text = {},
                      SettingsKind kind = SettingsKind::String);

// The file's bytes as written: UTF-16LE with its byte-order mark, one entry a line in the order
// given, each line ending in CR LF. They go to `put` in pieces of whole lines, each piece of
// about `pieceBytes` (or one longer line); false as soon as `put` answers false.
bool FormatSettingsFile(const std::vector<const SettingsEntry*>& entries, size_t pieceBytes,
                        const std::function<bool(std::string_view bytes)>& put);
