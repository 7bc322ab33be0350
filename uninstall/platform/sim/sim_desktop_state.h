#pragma once
// The simulated desktop's model, shared by the simulated window and dialog calls (not for tests:
// they use sim_desktop.h).
#include <deque>
#include <map>
#include <memory>

#include "platform/sim/sim_desktop.h"

namespace sim::desktop {
// What a screen of this DPI gives "MS Shell Dlg" 8 dialogs on the Wine test machine.
struct DpiProfile {
  int dpi;
  int baseX, baseY;  // dialog base units
  int caption;       // SM_CYCAPTION
  int icon;          // SM_CXICON and SM_CYICON
  int comboField;    // height of a drop-down combo box's selection field
  int comboItem;     // height of one item of its list
};
const DpiProfile& Profile();

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kDialogFrame = 3;  // SM_CXDLGFRAME and SM_CYDLGFRAME

struct State {
  std::map<std::u16string, DialogTemplate> templates;  // by upper-case name
  std::map<void*, Window> windows;
  uintptr_t nextHandle = 0x20010;
  std::vector<DialogRun> runs;
  std::vector<std::pair<std::u16string, DialogScript>> scripts;
  std::vector<Message> sent;
  std::deque<Message> posted;
  std::vector<ShellOpenCall> shellOpens;
  std::vector<HelpCall> helpCalls;
  bool helpViewerBroken = false;
  void* focus = nullptr;
  void* foreground = nullptr;
};
State& state();

void* NewHandle();
// (a * b) / c rounded to the nearest, halves away from zero, as MulDiv.
int MulDivide(int a, int b, int c);
// The screen point of a window's client area origin.
void ClientOrigin(const Window& w, int32_t& x, int32_t& y);
int ClientWidth(const Window& w);
// Places a control at a position in its dialog's client coordinates (mirrored when the dialog
// has WS_EX_LAYOUTRTL): the screen rectangle it gets.
Rect ChildRect(const Window& parent, int x, int y, int cx, int cy);

// Delivers a message as the system does: a dialog's procedure first, then the dialog manager's
// default handling; a control's own handling.
intptr_t Deliver(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Delivers what was posted, in order.
void DeliverPosted();
// A click on a button: automatic boxes change state, then the dialog hears BN_CLICKED.
void ClickButton(Window& button);
// SetWindowPos without Z order: a control's position is in its dialog's client coordinates.
void Place(Window& w, int x, int y, int cx, int cy, uint32_t flags);
DialogRun* RunOf(void* dialog);
}  // namespace sim::desktop
