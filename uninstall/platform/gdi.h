#pragma once
#include <cstdint>

#include "platform/modules.h"
#include "platform/utf16.h"

namespace platform {
using FontHandle = void*;  // an HFONT
using IconHandle = void*;  // an HICON

// GetDC(NULL), GetDeviceCaps(LOGPIXELSY), ReleaseDC: the screen's vertical pixels per logical
// inch, or 0 when the screen's device context cannot be had.
int ScreenPixelsPerInchY();
// CreateFontW(height, 0, 0, 0, weight, not italic, not underlined, not struck out,
// DEFAULT_CHARSET 0, default precision, clipping, quality and pitch, face).
FontHandle CreateFontOf(int height, int weight, const WChar* face);
// DeleteObject.
bool DeleteGdiObject(void* object);
// LoadIconW of a named icon resource; null when the module has none.
IconHandle LoadIconResource(ModuleHandle module, const WChar* name);
}  // namespace platform
