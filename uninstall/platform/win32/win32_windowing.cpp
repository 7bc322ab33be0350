/*
 * Each function here makes one Win32 call, turning the opaque WindowHandle into an HWND and the
 * BOOL result into bool. It hands back the call's answer unchanged. Nothing is cached or shared
 * between calls, so they may be made in any order.
 */
#include "platform/windowing.h"
#include "platform/win32/win32_text.h"

namespace platform {
namespace {
// HWND is a pointer type, so a static_cast from void* is enough, and a null handle stays null.
HWND Window(WindowHandle window) { return static_cast<HWND>(window); }
RECT* Native(Rect& rect) {
  // Only the size is checked. The reinterpret_cast also relies on Rect's four int32_t fields lying
  // in RECT's order (left, top, right, bottom), so GetWindowRect and GetClientRect write straight
  // into the caller's Rect.
  static_assert(sizeof(Rect) == sizeof(RECT));
  return reinterpret_cast<RECT*>(&rect);
}
}  // namespace

intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return ::SendMessageW(Window(window), message, wParam, lParam);
}
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // PostMessageW only queues the message and returns at once, unlike SendWindowMessage above,
  // which waits for the window procedure's answer.
  return ::PostMessageW(Window(window), message, wParam, lParam) != FALSE;
}

bool EnableWindowInput(WindowHandle window, bool enable) {
  // EnableWindow answers the former disabled state, not success, so false here does not mean the
  // call failed.
  return ::EnableWindow(Window(window), enable) != FALSE;
}
// ShowWindow likewise answers the former visibility, not success; command is one of the kSw
// values.
bool ShowWindowAs(WindowHandle window, int command) { return ::ShowWindow(Window(window), command) != FALSE; }
bool IsWindowShown(WindowHandle window) { return ::IsWindowVisible(Window(window)) != FALSE; }
bool IsWindowEnabledNow(WindowHandle window) { return ::IsWindowEnabled(Window(window)) != FALSE; }

bool WindowRect(WindowHandle window, Rect& rect) { return ::GetWindowRect(Window(window), Native(rect)) != FALSE; }
bool ClientRect(WindowHandle window, Rect& rect) { return ::GetClientRect(Window(window), Native(rect)) != FALSE; }
bool PlaceWindow(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                 uint32_t flags) {
  return ::SetWindowPos(Window(window), Window(insertAfter), x, y, cx, cy, flags) != FALSE;
}
bool MoveWindowTo(WindowHandle window, int x, int y, int cx, int cy, bool repaint) {
  return ::MoveWindow(Window(window), x, y, cx, cy, repaint) != FALSE;
}

// The value is 32 bits wide: the style, extended style and id indexes fit, but pointer-sized
// fields do not.
int32_t WindowLong(WindowHandle window, int index) { return ::GetWindowLongW(Window(window), index); }
int32_t ChangeWindowLong(WindowHandle window, int index, int32_t value) {
  return ::SetWindowLongW(Window(window), index, value);
}
int WindowClassName(WindowHandle window, WChar* out, int capacity) {
  return ::GetClassNameW(Window(window), Wide(out), capacity);
}
WindowHandle RelatedWindow(WindowHandle window, uint32_t relation) {
  // relation is one of the kGw values; the HWND converts implicitly to WindowHandle and is null
  // when no such window exists.
  return ::GetWindow(Window(window), relation);
}
bool SetWindowTitle(WindowHandle window, const WChar* text) {
  return ::SetWindowTextW(Window(window), Wide(text)) != FALSE;
}
int WindowTitle(WindowHandle window, WChar* out, int capacity) {
  return ::GetWindowTextW(Window(window), Wide(out), capacity);
}

WindowHandle DesktopWindow() { return ::GetDesktopWindow(); }
bool BringToForeground(WindowHandle window) { return ::SetForegroundWindow(Window(window)) != FALSE; }
int SystemMetric(int index) { return ::GetSystemMetrics(index); }
uint32_t SystemColor(int index) { return ::GetSysColor(index); }
}  // namespace platform
