#pragma once
// Checks a language file "uninstall.lng" the way the tool reads it: the same marker search,
// decoding and parser, over the string key table and the dialog templates of the build.
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_desktop.h"

enum class Severity { Note, Warning, Error };

struct Finding {
  int line;  // 1-based line of the file; 0 when the finding concerns the file as a whole
  Severity severity;
  std::string message;  // UTF-8
};

struct LanguageCheck {
  std::string encoding;  // what the tool detects, in words
  bool rightToLeft = false;
  int entries = 0;
  std::vector<Finding> findings;  // in line order; whole-file findings first

  int Count(Severity severity) const;
};

// The dialogs the file is checked against: the templates the executable is built with.
const std::vector<sim::DialogTemplate>& BuiltInDialogs();

// The file's bytes in, what the tool would make of them out. Runs on the simulated platform,
// which it resets.
LanguageCheck CheckLanguageFile(std::string_view bytes,
                                const std::vector<sim::DialogTemplate>& dialogs = BuiltInDialogs());

// How wide a control text is drawn in "MS Shell Dlg" 8, in horizontal dialog units, and how much
// room a control of the template leaves for it (per cent scale of the dialog's SIZE applied).
// Estimates from the font's character widths: the check warns, it does not measure.
int TextWidthInDialogUnits(std::u16string_view text);
int TextRoomInDialogUnits(const sim::ControlTemplate& control, int percent);
