#pragma once
// Windows and their messages: one Win32 call each, the result passed back unchanged.
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using WindowHandle = void*;  // an HWND

// A RECT: right and bottom lie just outside.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// SendMessageW / PostMessageW.
intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// EnableWindow: true when the window was disabled before the call.
bool EnableWindowInput(WindowHandle window, bool enable);
// ShowWindow: true when the window was visible before the call.
bool ShowWindowAs(WindowHandle window, int command);
bool IsWindowShown(WindowHandle window);    // IsWindowVisible
bool IsWindowEnabledNow(WindowHandle window);  // IsWindowEnabled

// GetWindowRect (screen coordinates) and GetClientRect (left and top 0).
bool WindowRect(WindowHandle window, Rect& rect);
bool ClientRect(WindowHandle window, Rect& rect);
// SetWindowPos; a child's position is in its parent's client coordinates, which run from the
// right edge when the parent is mirrored.
bool PlaceWindow(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                 uint32_t flags);
bool MoveWindowTo(WindowHandle window, int x, int y, int cx, int cy, bool repaint);  // MoveWindow

// GetWindowLongW / SetWindowLongW (the latter answers the former value).
int32_t WindowLong(WindowHandle window, int index);
int32_t ChangeWindowLong(WindowHandle window, int index, int32_t value);
// GetClassNameW: characters copied without terminator, 0 on failure.
int WindowClassName(WindowHandle window, WChar* out, int capacity);
// GetWindow: GW_CHILD gives the first child in Z order, GW_HWNDNEXT the one below.
WindowHandle RelatedWindow(WindowHandle window, uint32_t relation);
bool SetWindowTitle(WindowHandle window, const WChar* text);           // SetWindowTextW
int WindowTitle(WindowHandle window, WChar* out, int capacity);        // GetWindowTextW

WindowHandle DesktopWindow();                 // GetDesktopWindow
bool BringToForeground(WindowHandle window);  // SetForegroundWindow
int SystemMetric(int index);                  // GetSystemMetrics
uint32_t SystemColor(int index);              // GetSysColor, as COLORREF
}  // namespace platform
