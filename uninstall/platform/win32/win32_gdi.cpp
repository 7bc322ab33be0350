/*
 * Wraps screen metrics, font and icon creation, OLE and COM start-up, process exit and
 * right-to-left layout. A successful OleStart or ComStart must be paired with OleStop or ComStop
 * on the same thread.
 */
#include "platform/gdi.h"
#include "platform/process.h"
#include "platform/win32/win32_text.h"

#include <ole2.h>

namespace platform {
int ScreenPixelsPerInchY() {
  HDC dc = ::GetDC(nullptr);
  // 0 stands for an unknown density when no screen device context can be had.
  if (!dc) return 0;
  int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi;
}

FontHandle CreateFontOf(int height, int weight, const WChar* face) {
  // A width of zero lets the system pick the width that matches the height. Italic, underline and
  // strike-out are all off.
  return ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide(face));
}

bool DeleteGdiObject(void* object) { return ::DeleteObject(static_cast<HGDIOBJ>(object)) != FALSE; }

IconHandle LoadIconResource(ModuleHandle module, const WChar* name) {
  return ::LoadIconW(static_cast<HINSTANCE>(module), Wide(name));
}

bool OleStart() { return SUCCEEDED(::OleInitialize(nullptr)); }
void OleStop() { ::OleUninitialize(); }
bool ComStart() { return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }
void ComStop() { ::CoUninitialize(); }

void EndProcess(uint32_t status) { ::ExitProcess(status); }

bool SetDefaultLayoutRightToLeft() { return ::SetProcessDefaultLayout(LAYOUT_RTL) != FALSE; }
}  // namespace platform
