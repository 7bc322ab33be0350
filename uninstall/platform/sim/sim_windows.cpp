// The simulated windows of dialogs and controls, and the window calls over them.
#include <algorithm>
#include <cstdlib>

#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_desktop_state.h"
#include "platform/win_constants.h"
#include "platform/windowing.h"

namespace sim {
// Both test only the window's own style bits; IsWindowShown also checks the ancestors.
bool Window::Visible() const { return (style & win::kWsVisible) != 0; }
bool Window::Enabled() const { return (style & win::kWsDisabled) == 0; }

// Destroyed windows stay in the map but look absent, so every lookup through here treats them as
// unknown handles.
Window* FindWindow(void* handle) {
  auto& windows = desktop::state().windows;
  auto it = windows.find(handle);
  return it == windows.end() || it->second.destroyed ? nullptr : &it->second;
}

// Only direct children are searched, and the first live one with the id wins.
Window* DialogControl(void* dialog, int id) {
  Window* d = FindWindow(dialog);
  if (!d) return nullptr;
  for (void* child : d->children)
    if (Window* c = FindWindow(child); c && c->id == id) return c;
  return nullptr;
}

void* FocusedWindow() { return desktop::state().focus; }
const std::vector<Message>& SentMessages() { return desktop::state().sent; }
}  // namespace sim

namespace sim::desktop {
namespace {
// Measured under Wine with LogPixels 96, 120 and 144; other settings take the nearest of these.
constexpr DpiProfile kProfiles[] = {
    {96, 6, 12, 19, 32, 20, 13},
    {120, 8, 15, 24, 40, 23, 14},
    {144, 9, 17, 28, 48, 25, 16},
};

void* const kDesktopWindow = reinterpret_cast<void*>(0x10010);

// Unlike FindWindow, this sets the invalid-window-handle error when the handle is unknown or
// destroyed.
Window* Valid(void* handle) {
  Window* w = FindWindow(handle);
  if (!w) platform::SetLastErrorCode(win::kErrorInvalidWindowHandle);
  return w;
}

// Push buttons and group boxes are not checkable, so they answer 0 to BM_GETCHECK and ignore
// BM_SETCHECK.
bool IsCheckable(const Window& w) {
  if (w.className != u"Button") return false;
  uint32_t type = w.style & win::kBsTypeMask;
  return type == win::kBsCheckBox || type == win::kBsAutoCheckBox || type == win::kBsRadioButton ||
         type == win::kBs3State || type == win::kBsAuto3State || type == win::kBsAutoRadioButton;
}

// Every combo style but simple has a separate list, whose height Place keeps apart from the
// window's own.
bool IsDropDownCombo(const Window& w) {
  return w.className == u"ComboBox" && (w.style & win::kCbsTypeMask) != win::kCbsSimple;
}

// The other automatic radio buttons of a button's group lose their dot.
void ClearRadioGroup(Window& button) {
  Window* dialog = FindWindow(button.parent);
  if (!dialog) return;
  auto& kids = dialog->children;
  auto at = std::find(kids.begin(), kids.end(), button.handle);
  // The group runs from the nearest child at or before the button with WS_GROUP (or from the first
  // child) up to the next WS_GROUP child; e.g. with A(WS_GROUP) B C D(WS_GROUP), clicking B clears
  // only A and C.
  auto first = at;
  while (first != kids.begin() && !(FindWindow(*first)->style & win::kWsGroup)) --first;
  for (auto it = first; it != kids.end(); ++it) {
    Window* w = FindWindow(*it);
    if (it != first && (w->style & win::kWsGroup)) break;
    if (w != &button && IsCheckable(*w) && (w->style & win::kBsTypeMask) == win::kBsAutoRadioButton)
      w->check = win::kBstUnchecked;
  }
}

// Handles windows without a procedure, and the text messages a dialog leaves alone; any unhandled
// message returns 0.
intptr_t ControlMessage(Window& w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case win::kWmSetText:
      w.text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      return 1;
    case win::kWmGetText: {
      if (wParam == 0) return 0;
      // wParam counts the terminator; e.g. text "Cancel" into a buffer of 4 gives "Can" and
      // returns 3, and a buffer of 0 writes nothing.
      size_t n = std::min<size_t>(w.text.size(), wParam - 1);
      auto* out = reinterpret_cast<char16_t*>(lParam);
      w.text.copy(out, n);
      out[n] = 0;
      return intptr_t(n);
    }
    case win::kWmSetFont:
      w.font = reinterpret_cast<void*>(wParam);
      return 0;
    case win::kWmGetFont:
      return reinterpret_cast<intptr_t>(w.font);
  }
  if (w.className == u"Button") {
    if (message == win::kBmGetCheck) return IsCheckable(w) ? w.check : 0;
    if (message == win::kBmSetCheck) {
      if (IsCheckable(w)) w.check = uint32_t(wParam);
      return 0;
    }
    if (message == win::kBmClick) {
      // A hidden or disabled button ignores BM_CLICK.
      if (w.Visible() && w.Enabled()) ClickButton(w);
      return 0;
    }
  }
  if (w.className == u"RichEdit20W" && message == win::kEmSetBkgndColor) {
    // Returns the previous colour, which is the window colour if none was ever set; a non-zero
    // wParam resets to the window colour, otherwise lParam is the new colour.
    uint32_t previous = w.background.value_or(platform::SystemColor(win::kColorWindow));
    w.background = wParam ? platform::SystemColor(win::kColorWindow) : uint32_t(lParam);
    return previous;
  }
  if (w.className == u"ComboBox" && message == win::kCbGetDroppedControlRect) {
    auto* r = reinterpret_cast<Rect*>(lParam);
    *r = w.rect;
    // Drop-down combos reach down by the list height that Place recorded.
    if (IsDropDownCombo(w)) r->bottom = w.rect.top + w.listHeight;
    return 1;
  }
  return 0;
}

// Without a default push button among the children, the dialog reports IDOK.
int DefaultButtonId(const Window& dialog) {
  for (void* child : dialog.children) {
    const Window* c = FindWindow(child);
    if (c && c->className == u"Button" && (c->style & win::kBsTypeMask) == win::kBsDefPushButton) return c->id;
  }
  return win::kIdOk;
}

// What the dialog manager does with a message the dialog's procedure left alone.
intptr_t DialogDefault(Window& d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case win::kWmClose: {
      // WM_COMMAND with IDCANCEL is posted, not sent, so it runs at the next DeliverPosted; a
      // disabled Cancel button blocks it, and a dialog without one still gets it with a null
      // control.
      Window* cancel = DialogControl(d.handle, win::kIdCancel);
      if (!cancel || cancel->Enabled())
        state().posted.push_back({d.handle, win::kWmCommand, uintptr_t(win::kIdCancel),
                                  reinterpret_cast<intptr_t>(cancel ? cancel->handle : nullptr)});
      return 0;
    }
    case win::kWmSetIcon: {
      // ICON_BIG sets the big icon, and any other wParam sets the small one.
      void*& slot = wParam == win::kIconBig ? d.bigIcon : d.smallIcon;
      void* previous = slot;
      slot = reinterpret_cast<void*>(lParam);
      return reinterpret_cast<intptr_t>(previous);
    }
    case win::kWmSetFont:
      d.dialogFont = reinterpret_cast<void*>(wParam);
      return 0;
    case win::kWmGetFont:
      return reinterpret_cast<intptr_t>(d.dialogFont);
    case win::kDmGetDefId:
      return intptr_t(0x534B0000u | uint32_t(DefaultButtonId(d)));
    case win::kWmSetText:
    case win::kWmGetText:
      return ControlMessage(d, message, wParam, lParam);
  }
  return 0;
}
}  // namespace

// Picks the profile nearest the machine dpi; a tie keeps the earlier one, so 108 is 12 from both
// 96 and 120 and takes 96.
const DpiProfile& Profile() {
  int dpi = machine().screenDpi;
  const DpiProfile* best = &kProfiles[0];
  for (const auto& p : kProfiles)
    if (std::abs(p.dpi - dpi) < std::abs(best->dpi - dpi)) best = &p;
  return *best;
}

// Created on first use and held by the machine, so all callers share one set of windows, focus and
// queues.
State& state() {
  auto& s = machine().desktop;
  if (!s) s = std::make_shared<State>();
  return *s;
}

// Successive handles are 0x10 apart.
void* NewHandle() {
  void* h = reinterpret_cast<void*>(state().nextHandle);
  state().nextHandle += 0x10;
  return h;
}

// The product is taken in 64 bits and the quotient is rounded half away from zero: MulDivide(7, 1,
// 2) is (7 + 1) / 2 = 4, and MulDivide(-7, 1, 2) is -4.
int MulDivide(int a, int b, int c) {
  int64_t product = int64_t(a) * b;
  int64_t half = (c < 0 ? -c : c) / 2;
  bool negative = (product < 0) != (c < 0);
  int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
  return int(negative ? -magnitude : magnitude);
}

void ClientOrigin(const Window& w, int32_t& x, int32_t& y) {
  x = w.rect.left + w.frame.left;
  y = w.rect.top + w.frame.top;
}

int ClientWidth(const Window& w) { return w.rect.right - w.rect.left - w.frame.left - w.frame.right; }

// x is in the parent's client coordinates; with a right-to-left parent it counts from the right,
// so client width 300, x 10 and cx 50 put the left edge 240 in.
Rect ChildRect(const Window& parent, int x, int y, int cx, int cy) {
  int32_t ox, oy;
  ClientOrigin(parent, ox, oy);
  int64_t left = (parent.exStyle & win::kWsExLayoutRtl) ? int64_t(ClientWidth(parent)) - x - cx : x;
  return {int32_t(ox + left), oy + y, int32_t(ox + left + cx), oy + y + cy};
}

// Searches from the back, so the latest run of the window is found.
DialogRun* RunOf(void* dialog) {
  auto& runs = state().runs;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (it->window == dialog) return &*it;
  return nullptr;
}

// Logs every valid message in sent; controls without a procedure get ControlMessage, while dialogs
// also log it in their run and get DialogDefault when the procedure returns false.
intptr_t Deliver(void* handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Window* w = Valid(handle);
  if (!w) return 0;
  state().sent.push_back({handle, message, wParam, lParam});
  if (!w->procedure) return ControlMessage(*w, message, wParam, lParam);
  if (DialogRun* run = RunOf(handle)) run->received.push_back({handle, message, wParam, lParam});
  bool handled = w->procedure(handle, message, wParam, lParam);
  w = FindWindow(handle);  // the procedure may have ended the dialog
  // If the procedure destroyed the window, its answer is returned without default handling.
  if (!w) return handled;
  // WM_INITDIALOG returns the procedure's own answer, with no default handling.
  if (message == win::kWmInitDialog) return handled;
  return handled ? 0 : DialogDefault(*w, message, wParam, lParam);
}

// Messages posted during delivery are delivered in the same call, and those whose window is gone
// by then are dropped.
void DeliverPosted() {
  auto& posted = state().posted;
  while (!posted.empty()) {
    // Copied and popped first, because delivery may post more messages.
    Message m = posted.front();
    posted.pop_front();
    if (FindWindow(m.window)) Deliver(m.window, m.message, m.wParam, m.lParam);
  }
}

// Auto check boxes toggle, auto three-state buttons cycle 0, 1, 2, and auto radio buttons check
// and clear their group; focus then moves to the button unless it is a group box, and BN_CLICKED
// goes to the parent with the id in the low word.
void ClickButton(Window& button) {
  uint32_t type = button.style & win::kBsTypeMask;
  if (type == win::kBsAutoCheckBox) button.check = button.check == win::kBstChecked ? 0 : win::kBstChecked;
  if (type == win::kBsAuto3State) button.check = (button.check + 1) % 3;
  if (type == win::kBsAutoRadioButton) {
    button.check = win::kBstChecked;
    ClearRadioGroup(button);
  }
  if (type != win::kBsGroupBox) state().focus = button.handle;
  Deliver(button.parent, win::kWmCommand, uintptr_t(uint16_t(button.id)) | (uintptr_t(win::kBnClicked) << 16),
          reinterpret_cast<intptr_t>(button.handle));
}

// Moves or sizes a window as SetWindowPos does; children of a dialog move with it. Positions are
// held to 16 bits and sizes to 0 to 32767, as Wine holds them.
void Place(Window& w, int x, int y, int cx, int cy, uint32_t flags) {
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  cx = std::clamp(cx, 0, 32767);
  cy = std::clamp(cy, 0, 32767);
  Rect old = w.rect;
  // Child coordinates are relative to the parent's client area, so kept values are turned back
  // into them, with x measured from the right for a mirrored parent.
  if (w.parent) {
    Window* parent = FindWindow(w.parent);
    int32_t ox, oy;
    ClientOrigin(*parent, ox, oy);
    int width = old.right - old.left, height = old.bottom - old.top;
    bool mirrored = (parent->exStyle & win::kWsExLayoutRtl) != 0;
    // For example, client origin 100, client width 300, old left 340 and width 50 give 300 - 240 -
    // 50 = 10.
    int logicalX = mirrored ? ClientWidth(*parent) - (old.left - ox) - width : old.left - ox;
    if (flags & win::kSwpNoMove) {
      x = logicalX;
      y = old.top - oy;
    }
    if (flags & win::kSwpNoSize) {
      cx = width;
      cy = height;
    } else if (IsDropDownCombo(w)) {
      // The window keeps its selection field; the rest of the height is the list's.
      bool list = (w.style & win::kCbsTypeMask) == win::kCbsDropDownList;
      // With SWP_NOSIZE, the list height stays as it was.
      w.listHeight = cy - Profile().comboField - (list ? 1 : 0);
      cy = Profile().comboField;
    }
    w.rect = ChildRect(*parent, x, y, cx, cy);
    return;
  }
  if (flags & win::kSwpNoMove) {
    x = old.left;
    y = old.top;
  }
  if (flags & win::kSwpNoSize) {
    cx = old.right - old.left;
    cy = old.bottom - old.top;
  }
  w.rect = {x, y, x + cx, y + cy};
  // Children of a top-level window move by the same offset, and a size change alone leaves them in
  // place.
  int dx = w.rect.left - old.left, dy = w.rect.top - old.top;
  for (void* child : w.children)
    if (Window* c = FindWindow(child)) c->rect = {c->rect.left + dx, c->rect.top + dy, c->rect.right + dx, c->rect.bottom + dy};
}
}  // namespace sim::desktop

namespace platform {
using namespace sim::desktop;

intptr_t SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (sim::detail::Fails("SendMessageW")) return 0;
  return Deliver(window, message, wParam, lParam);
}

// Posting only queues the message; nothing runs until DeliverPosted.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (sim::detail::Fails("PostMessageW")) return false;
  if (!Valid(window)) return false;
  state().posted.push_back({window, message, wParam, lParam});
  return true;
}

// Returns whether the window was disabled before, not whether the call succeeded, so false also
// follows a failure.
bool EnableWindowInput(WindowHandle window, bool enable) {
  if (sim::detail::Fails("EnableWindow")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  bool wasDisabled = !w->Enabled();
  if (enable)
    w->style &= ~win::kWsDisabled;
  else
    w->style |= win::kWsDisabled;
  return wasDisabled;
}

// Any command but SW_HIDE shows the window; the result is whether it was visible before.
bool ShowWindowAs(WindowHandle window, int command) {
  if (sim::detail::Fails("ShowWindow")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  bool wasVisible = w->Visible();
  if (command == win::kSwHide)
    w->style &= ~win::kWsVisible;
  else
    w->style |= win::kWsVisible;
  return wasVisible;
}

// A window is shown only when it and every ancestor have WS_VISIBLE; the last check makes an
// unknown handle false.
bool IsWindowShown(WindowHandle window) {
  sim::detail::Enter("IsWindowVisible");
  for (sim::Window* w = sim::FindWindow(window); w; w = w->parent ? sim::FindWindow(w->parent) : nullptr)
    if (!w->Visible()) return false;
  return sim::FindWindow(window) != nullptr;
}

bool IsWindowEnabledNow(WindowHandle window) {
  sim::detail::Enter("IsWindowEnabled");
  sim::Window* w = sim::FindWindow(window);
  return w && w->Enabled();
}

bool WindowRect(WindowHandle window, Rect& rect) {
  if (sim::detail::Fails("GetWindowRect")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  rect = w->rect;
  return true;
}

bool ClientRect(WindowHandle window, Rect& rect) {
  if (sim::detail::Fails("GetClientRect")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  // A child loses 2 pixels a side with WS_EX_CLIENTEDGE, or else 1 with WS_BORDER, and a top-level
  // window loses its frame; e.g. a 100 by 20 child with a client edge gives 96 by 16.
  int inset = (w->exStyle & win::kWsExClientEdge) ? 2 : (w->parent && (w->style & win::kWsBorder)) ? 1 : 0;
  Rect f = w->parent ? Rect{inset, inset, inset, inset} : w->frame;
  rect = {0, 0, std::max(0, w->rect.right - w->rect.left - f.left - f.right),
          std::max(0, w->rect.bottom - w->rect.top - f.top - f.bottom)};
  return true;
}

// The insert-after window is ignored, so z order never changes here.
bool PlaceWindow(WindowHandle window, WindowHandle, int x, int y, int cx, int cy, uint32_t flags) {
  if (sim::detail::Fails("SetWindowPos")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  Place(*w, x, y, cx, cy, flags);
  return true;
}

// The repaint flag is ignored, and Place does not test SWP_NOZORDER, so both position and size
// apply.
bool MoveWindowTo(WindowHandle window, int x, int y, int cx, int cy, bool) {
  if (sim::detail::Fails("MoveWindow")) return false;
  sim::Window* w = Valid(window);
  if (!w) return false;
  Place(*w, x, y, cx, cy, win::kSwpNoZOrder);
  return true;
}

// Only style, extended style and id are held.
int32_t WindowLong(WindowHandle window, int index) {
  if (sim::detail::Fails("GetWindowLongW")) return 0;
  sim::Window* w = Valid(window);
  if (!w) return 0;
  if (index == win::kGwlStyle) return int32_t(w->style);
  if (index == win::kGwlExStyle) return int32_t(w->exStyle);
  if (index == win::kGwlId) return w->id;
  SetLastErrorCode(1413);  // ERROR_INVALID_INDEX
  return 0;
}

// Returns the old value; an unmodelled index returns 0 and changes nothing.
int32_t ChangeWindowLong(WindowHandle window, int index, int32_t value) {
  if (sim::detail::Fails("SetWindowLongW")) return 0;
  sim::Window* w = Valid(window);
  if (!w) return 0;
  int32_t previous = 0;
  if (index == win::kGwlStyle) {
    previous = int32_t(w->style);
    w->style = uint32_t(value);
  } else if (index == win::kGwlExStyle) {
    previous = int32_t(w->exStyle);
    w->exStyle = uint32_t(value);
  } else if (index == win::kGwlId) {
    previous = w->id;
    w->id = value;
  } else {
    SetLastErrorCode(1413);
  }
  return previous;
}

int WindowClassName(WindowHandle window, WChar* out, int capacity) {
  if (sim::detail::Fails("GetClassNameW")) return 0;
  sim::Window* w = Valid(window);
  // Copies at most capacity - 1 characters and always terminates; e.g. "Button" into 4 gives "But"
  // and returns 3.
  if (!w || capacity <= 0) return 0;
  int n = std::min<int>(int(w->className.size()), capacity - 1);
  w->className.copy(out, size_t(n));
  out[n] = 0;
  return n;
}

WindowHandle RelatedWindow(WindowHandle window, uint32_t relation) {
  if (sim::detail::Fails("GetWindow")) return nullptr;
  sim::Window* w = Valid(window);
  if (!w) return nullptr;
  if (relation == win::kGwChild) return w->children.empty() ? nullptr : w->children.front();
  if (relation == win::kGwOwner) return w->owner;
  if (!w->parent) return nullptr;  // other top-level windows are not modelled
  const auto& kids = sim::FindWindow(w->parent)->children;
  auto at = std::find(kids.begin(), kids.end(), window);
  if (relation == win::kGwHwndNext) return at + 1 == kids.end() ? nullptr : *(at + 1);
  if (relation == win::kGwHwndPrev) return at == kids.begin() ? nullptr : *(at - 1);
  // Any relation other than child, owner, next or previous gives null.
  return nullptr;
}

bool SetWindowTitle(WindowHandle window, const WChar* text) {
  if (sim::detail::Fails("SetWindowTextW")) return false;
  if (!Valid(window)) return false;
  // The text goes through Deliver as WM_SETTEXT, so a dialog procedure sees it first.
  Deliver(window, win::kWmSetText, 0, reinterpret_cast<intptr_t>(text));
  return true;
}

int WindowTitle(WindowHandle window, WChar* out, int capacity) {
  if (sim::detail::Fails("GetWindowTextW")) return 0;
  sim::Window* w = Valid(window);
  if (!w || capacity <= 0) return 0;
  // The text is read directly, without WM_GETTEXT reaching a dialog procedure.
  int n = std::min<int>(int(w->text.size()), capacity - 1);
  w->text.copy(out, size_t(n));
  out[n] = 0;
  return n;
}

WindowHandle DesktopWindow() {
  sim::detail::Enter("GetDesktopWindow");
  return kDesktopWindow;
}

bool BringToForeground(WindowHandle window) {
  if (sim::detail::Fails("SetForegroundWindow")) return false;
  if (!sim::FindWindow(window)) return false;
  // Only the foreground is recorded; focus is left untouched.
  state().foreground = window;
  return true;
}

int SystemMetric(int index) {
  sim::detail::Enter("GetSystemMetrics");
  const DpiProfile& p = Profile();
  // Caption and icon sizes follow the dpi profile; other modelled values are fixed, and unmodelled
  // ones give 0.
  switch (index) {
    case win::kSmCxScreen: return kScreenWidth;
    case win::kSmCyScreen: return kScreenHeight;
    case win::kSmCyCaption: return p.caption;
    case win::kSmCxBorder:
    case win::kSmCyBorder: return 1;
    case win::kSmCxDlgFrame:
    case win::kSmCyDlgFrame: return kDialogFrame;
    case win::kSmCxIcon:
    case win::kSmCyIcon: return p.icon;
  }
  return 0;
}

uint32_t SystemColor(int index) {
  sim::detail::Enter("GetSysColor");
  switch (index) {
    case win::kColorWindow: return 0xFFFFFF;
    case win::kColorWindowText: return 0x000000;
    case win::kColorBtnFace: return 0xF5F5F5;
  }
  // Unmodelled colour indexes give 0.
  return 0;
}
}  // namespace platform
