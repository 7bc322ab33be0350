// The dialog templates of the build, read from the resource scripts that windres compiles.
#include "tools/lngcheck/language_check.h"

const std::vector<sim::DialogTemplate>& BuiltInDialogs() {
  static const std::vector<sim::DialogTemplate> dialogs = sim::ParseDialogScripts({
#include "dialog_scripts.inc"
  });
  return dialogs;
}
