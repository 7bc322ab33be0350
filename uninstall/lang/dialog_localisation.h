#pragma once
// Applies the language file's dialog entries ("$DIALOG:ITEM") to an open dialog: control texts,
// the caption and an enlargement by percentages; and the right-to-left layout.
#include <cstddef>

#include "platform/utf16.h"
#include "platform/windowing.h"

// The entry "$<dialogName>:<item>" of the language file.
bool GetDialogText(const WChar* dialogName, const WChar* item, WChar* out, size_t capacity);
// The "SIZE" entry, "<horizontal>*<vertical>" in per cent: true when both are above 0 and not
// both 100.
bool GetDialogScale(const WChar* dialogName, int& sx, int& sy);
// The same rule on a SIZE value itself; sx and sy are set whenever the value holds an asterisk.
bool ParseDialogScale(const WChar* value, int& sx, int& sy);
// keepFrame: a page inside another window keeps its own size, position and caption.
void LocaliseDialog(platform::WindowHandle dialog, const WChar* dialogName, bool keepFrame);
// Adds WS_EX_LAYOUTRTL when the language reads right to left.
void ApplyRtlStyle(platform::WindowHandle window);
// When the language reads right to left, takes a control that holds no language (a path, file
// masks) out of the mirrored layout and the right-to-left reading order it inherits from its
// dialog: laid out right to left, "C:\Program Files\Norvex" would show its parts reversed.
void KeepLeftToRight(platform::WindowHandle control);
