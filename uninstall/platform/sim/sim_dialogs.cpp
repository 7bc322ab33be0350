// Simulated modal dialogs: templates, creation as the dialog manager does it, the modal loop with
// a scripted user, and the dialog calls.
#include <algorithm>
#include <stdexcept>

#include "platform/dialogs.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_desktop_state.h"
#include "platform/win_constants.h"

namespace sim {
namespace {
// Tested in MakeControl: a control whose template sets this extended bit does not take on the
// dialog's right-to-left layout.
constexpr uint32_t kWsExNoInheritLayout = 0x100000;

// Folds each UTF-16 code unit through detail::UpperCase. Template keys and every name comparison
// below go through it, so lookups ignore case.
std::u16string Upper(std::u16string_view s) {
  std::u16string u(s);
  for (auto& c : u) c = detail::UpperCase(c);
  return u;
}

bool SameText(std::u16string_view a, std::u16string_view b) { return Upper(a) == Upper(b); }

// Compares only the file name, which is the part after the last backslash or slash of each loaded
// module's path. A path ending in "\\riched20.dll" matches "RICHED20.DLL", and a path with no
// separator is compared whole.
bool LibraryLoaded(std::u16string_view fileName) {
  for (const auto& m : machine().modules) {
    std::u16string_view path = m.path;
    size_t slash = path.find_last_of(u"\\/");
    if (SameText(slash == std::u16string_view::npos ? path : path.substr(slash + 1), fileName)) return true;
  }
  return false;
}

// False when the handle resolves to no module. Otherwise true only if that module lists a
// dialog-type resource of this name, compared case-insensitively.
bool HasDialogResource(void* module, std::u16string_view name) {
  const Module* m = FindModule(module);
  if (!m) return false;
  return std::any_of(m->resources.begin(), m->resources.end(),
                     [&](const Resource& r) { return r.type == win::kRtDialog && SameText(r.name, name); });
}

// Same search for group-icon resources. MakeControl uses it to decide whether an icon static takes
// the profile's icon size.
bool HasIconResource(void* module, std::u16string_view name) {
  const Module* m = FindModule(module);
  constexpr uint32_t kGroupIcon = 14;
  return m && std::any_of(m->resources.begin(), m->resources.end(),
                          [&](const Resource& r) { return r.type == kGroupIcon && SameText(r.name, name); });
}

// The six built-in class names must match exactly, case included. The rich edit class counts only
// while riched20.dll is loaded, so a template that uses it fails to create otherwise.
bool IsKnownClass(std::u16string_view name) {
  for (const char16_t* c : {u"Button", u"Static", u"Edit", u"ComboBox", u"ListBox", u"ScrollBar"})
    if (name == c) return true;
  return name == u"RichEdit20W" && LibraryLoaded(u"riched20.dll");
}

// Marks the window and, recursively, its children as destroyed instead of erasing them. An unknown
// handle is ignored.
void DestroyWindow(void* handle) {
  Window* w = FindWindow(handle);
  if (!w) return;
  for (void* child : w->children) DestroyWindow(child);
  w->destroyed = true;
}
}  // namespace

// Throws on the first template whose font is not one of the two shell faces at 8 points. Templates
// before it stay added. The pixel base units below come from the DPI profile alone, not from the
// template's font. A template with the same name as an earlier one replaces it.
void AddDialogTemplates(const std::vector<DialogTemplate>& templates) {
  for (const auto& t : templates) {
    if (t.pointSize != 8 || !(t.face == u"MS Shell Dlg" || t.face == u"MS Shell Dlg 2"))
      throw std::runtime_error("the simulated dialogs know \"MS Shell Dlg\" 8 only");
    desktop::state().templates[Upper(t.name)] = t;
  }
}

void AddDialogScripts(const std::vector<std::string_view>& scripts) { AddDialogTemplates(ParseDialogScripts(scripts)); }

// Returns null when no template is registered under this name in any letter case.
const DialogTemplate* FindDialogTemplate(std::u16string_view name) {
  auto& templates = desktop::state().templates;
  auto it = templates.find(Upper(name));
  return it == templates.end() ? nullptr : &it->second;
}

// Scripts queue in registration order. Each modal run removes the first one registered for its
// name, so two scripts for one name drive two successive runs.
void OnDialog(std::u16string_view name, DialogScript script) {
  desktop::state().scripts.emplace_back(std::u16string(name), std::move(script));
}

const std::vector<DialogRun>& DialogRuns() { return desktop::state().runs; }

// Searches from the newest run backwards, so repeated runs of one dialog yield the latest. Returns
// null if the dialog never ran.
const DialogRun* LastDialogRun(std::u16string_view name) {
  const auto& runs = desktop::state().runs;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (SameText(it->name, name)) return &*it;
  return nullptr;
}

const std::vector<ShellOpenCall>& ShellOpens() { return desktop::state().shellOpens; }
const std::vector<HelpCall>& HelpCalls() { return desktop::state().helpCalls; }
void SetHelpViewerBroken(bool broken) { desktop::state().helpViewerBroken = broken; }

// The user is finished once the dialog no longer resolves or EndModalDialog has marked its run
// ended. Every action below checks this first and then does nothing.
bool DialogUser::Ended() const {
  const DialogRun* run = desktop::RunOf(dialog_);
  return !FindWindow(dialog_) || (run && run->ended);
}

// Succeeds only on a visible, enabled Button. Posted messages are drained afterwards so anything
// the procedure posted in response runs before returning.
bool DialogUser::Click(int id) {
  if (Ended()) return false;
  Window* c = DialogControl(dialog_, id);
  if (!c || !c->Visible() || !c->Enabled() || c->className != u"Button") return false;
  desktop::ClickButton(*c);
  desktop::DeliverPosted();
  return true;
}

void DialogUser::PressF1() {
  if (Ended()) return;
  // The control id and handle are filled in only when focus is on a direct child of this dialog;
  // otherwise HelpInfo keeps its defaults. The lParam points at this local, so it is valid only
  // during the synchronous delivery.
  HelpInfo info;
  if (Window* focus = FindWindow(FocusedWindow()); focus && focus->parent == dialog_) {
    info.controlId = focus->id;
    info.item = focus->handle;
  }
  desktop::Deliver(dialog_, win::kWmHelp, 0, reinterpret_cast<intptr_t>(&info));
  desktop::DeliverPosted();
}

void DialogUser::PressEscape() {
  if (Ended()) return;
  // Sends IDCANCEL whether or not a Cancel button exists. lParam then carries that button's handle
  // or null, and the notification word stays zero.
  Window* cancel = DialogControl(dialog_, win::kIdCancel);
  desktop::Deliver(dialog_, win::kWmCommand, uintptr_t(win::kIdCancel),
                   reinterpret_cast<intptr_t>(cancel ? cancel->handle : nullptr));
  desktop::DeliverPosted();
}

void DialogUser::PressEnter() {
  if (Ended()) return;
  // A focused push or default-push button of this dialog is chosen first. Otherwise the id comes
  // from DM_GETDEFID.
  int id = -1;
  if (Window* focus = FindWindow(FocusedWindow()); focus && focus->parent == dialog_ &&
                                                   focus->className == u"Button") {
    uint32_t type = focus->style & win::kBsTypeMask;
    if (type == win::kBsPushButton || type == win::kBsDefPushButton) id = focus->id;
  }
  // Only the low word of the reply is the id. A reply of 0x00010002 gives id 2.
  if (id < 0) id = int(uint16_t(desktop::Deliver(dialog_, win::kDmGetDefId, 0, 0)));
  Window* button = DialogControl(dialog_, id);
  // A disabled target swallows Enter. A missing one does not, so the command still goes out with a
  // null lParam.
  if (button && !button->Enabled()) return;
  // wParam packs the id in the low word and BN_CLICKED in the high word, as a real click would.
  desktop::Deliver(dialog_, win::kWmCommand, uintptr_t(uint16_t(id)) | (uintptr_t(win::kBnClicked) << 16),
                   reinterpret_cast<intptr_t>(button ? button->handle : nullptr));
  desktop::DeliverPosted();
}

void DialogUser::CloseBox() {
  if (Ended()) return;
  // Also the fallback when no script is registered. Whether the dialog ends depends on how its
  // procedure and the default handling treat WM_CLOSE.
  desktop::Deliver(dialog_, win::kWmClose, 0, 0);
  desktop::DeliverPosted();
}

// Refuses anything but a visible, enabled, writable Edit. Otherwise it replaces the text directly
// without WM_SETTEXT, moves focus there and sends EN_CHANGE packed like a click.
bool DialogUser::Type(int id, std::u16string_view text) {
  if (Ended()) return false;
  Window* c = DialogControl(dialog_, id);
  if (!c || c->className != u"Edit" || !c->Visible() || !c->Enabled() || (c->style & win::kEsReadOnly))
    return false;
  c->text = std::u16string(text);
  desktop::state().focus = c->handle;
  desktop::Deliver(dialog_, win::kWmCommand, uintptr_t(uint16_t(id)) | (uintptr_t(win::kEnChange) << 16),
                   reinterpret_cast<intptr_t>(c->handle));
  desktop::DeliverPosted();
  return true;
}
}  // namespace sim

namespace sim::desktop {
namespace {
Rect DialogFrame(uint32_t style, uint32_t exStyle) {
  // Frame width is the dialog frame for modal-frame or dialog-frame styles, one pixel for a plain
  // border, and otherwise zero.
  int border = (exStyle & win::kWsExDlgModalFrame) || (style & win::kWsDlgFrame) ? kDialogFrame
               : (style & win::kWsBorder)                                        ? 1
                                                                                 : 0;
  // The equality test requires every bit of the caption mask, not just one of them. Only the top
  // edge grows by the caption height.
  int caption = (style & win::kWsCaption) == win::kWsCaption ? Profile().caption : 0;
  return {border, border + caption, border, border};
}

// The control the dialog manager gives the focus: the first tab stop that can take it.
void* FirstTabStop(const Window& dialog) {
  // Walks children in creation order, which is template order. Unknown, hidden or disabled
  // children are skipped. Returns null when none qualifies.
  for (void* child : dialog.children) {
    const Window* c = FindWindow(child);
    if (c && (c->style & win::kWsTabStop) && c->Visible() && c->Enabled()) return child;
  }
  return nullptr;
}

// The top-level window: styles as the dialog manager completes them, size from the dialog units,
// centred in the work area or placed at the template's position, kept on the screen.
Window& MakeDialogWindow(const DialogTemplate& t, void* owner, platform::DialogProc procedure) {
  const DpiProfile& p = Profile();
  Window d;
  d.handle = NewHandle();
  d.className = u"#32770";
  d.templateName = t.name;
  d.text = t.caption;
  d.owner = owner;
  d.procedure = procedure;
  // Starts hidden whatever the template says. RunModalDialog shows it only after WM_INITDIALOG,
  // and only if the dialog has not already ended.
  d.style = (t.style | win::kWsClipSiblings | win::kDs3dLook) & ~win::kWsVisible;
  d.exStyle = t.exStyle | win::kWsExControlParent;
  if (t.style & win::kDsModalFrame) d.exStyle |= win::kWsExDlgModalFrame;
  if ((t.style & win::kWsDlgFrame) || (t.style & win::kDsModalFrame)) d.exStyle |= win::kWsExWindowEdge;
  if (machine().layoutRightToLeft) d.exStyle |= win::kWsExLayoutRtl;
  d.baseX = p.baseX;
  d.baseY = p.baseY;
  d.frame = DialogFrame(d.style, d.exStyle);
  // Dialog units convert as quarters of baseX and eighths of baseY, then the frame is added. cx
  // 200 with baseX 8 gives 400 pixels of client width.
  int width = MulDivide(t.cx, d.baseX, 4) + d.frame.left + d.frame.right;
  int height = MulDivide(t.cy, d.baseY, 8) + d.frame.top + d.frame.bottom;
  int x, y;
  if (t.style & win::kDsCenter) {
    x = (kScreenWidth - width) / 2;
    y = (kScreenHeight - height) / 2;
  } else {
    // Template coordinates place the client area, so the frame is subtracted. They are relative to
    // the owner's client origin unless the absolute-align bit is set.
    x = MulDivide(t.x, d.baseX, 4) - d.frame.left;
    y = MulDivide(t.y, d.baseY, 8) - d.frame.top;
    if (Window* o = FindWindow(owner); o && !(t.style & 0x1 /* DS_ABSALIGN */)) {
      int32_t ox, oy;
      ClientOrigin(*o, ox, oy);
      x += ox;
      y += oy;
    }
  }
  // Keeps the window on the screen. The max is applied last, so a window wider than the screen
  // lands at 0: width 900 on an 800-pixel screen gives min(x, -100), then 0.
  x = std::max(0, std::min(x, kScreenWidth - width));
  y = std::max(0, std::min(y, kScreenHeight - height));
  d.rect = {x, y, x + width, y + height};
  // Each dialog with DS_SETFONT gets a distinct handle value from a static counter stepping by
  // 0x10. It serves only as an identity passed with WM_SETFONT.
  if (t.style & win::kDsSetFont) {
    static uintptr_t nextFont = 0x0D000000;
    d.dialogFont = reinterpret_cast<void*>(nextFont += 0x10);
  }
  // The handle is saved before d is moved, and the map's entry is returned rather than the
  // moved-from local.
  void* handle = d.handle;
  state().windows[handle] = std::move(d);
  return state().windows[handle];
}

// One control, as the dialog manager creates it; false when its class is unknown.
bool MakeControl(Window& dialog, const ControlTemplate& t, void* module) {
  if (!IsKnownClass(t.className)) return false;
  const DpiProfile& p = Profile();
  Window c;
  c.handle = NewHandle();
  c.parent = dialog.handle;
  c.className = t.className;
  c.text = t.text;
  c.id = t.id;
  c.style = t.style;
  c.exStyle = t.exStyle | win::kWsExNoParentNotify;
  // Controls inherit the dialog's right-to-left layout unless they opt out through the bit above.
  if ((dialog.exStyle & win::kWsExLayoutRtl) && !(c.exStyle & kWsExNoInheritLayout)) c.exStyle |= win::kWsExLayoutRtl;
  // A bordered edit trades WS_BORDER for a client edge.
  if (c.className == u"Edit" && (c.style & win::kWsBorder)) {
    c.style &= ~win::kWsBorder;
    c.exStyle |= win::kWsExClientEdge;
  }
  if (c.className == u"ComboBox" || c.className == u"RichEdit20W") c.style &= ~(win::kWsVScroll | win::kWsHScroll);
  int x = MulDivide(t.x, dialog.baseX, 4), y = MulDivide(t.y, dialog.baseY, 8);
  int cx = MulDivide(t.cx, dialog.baseX, 4), cy = MulDivide(t.cy, dialog.baseY, 8);
  // An icon static whose text names an icon resource ignores the template size and takes the
  // profile's icon size.
  if (c.className == u"Static" && (c.style & 0x1F) == win::kSsIcon && HasIconResource(module, t.text))
    cx = cy = p.icon;
  // For a drop-down combo, the template height covers the field plus its list. The control keeps
  // only the field height and stores the rest. With cy 100, field 20 and item 15: list 80 becomes
  // (78/15)*15+2 = 77, and 76 for a drop-down list.
  if (c.className == u"ComboBox" && (c.style & win::kCbsTypeMask) != win::kCbsSimple) {
    int list = cy - p.comboField;
    if (!(c.style & win::kCbsNoIntegralHeight) && list > 2 + p.comboItem)
      list = (list - 2) / p.comboItem * p.comboItem + 2;
    if ((c.style & win::kCbsTypeMask) == win::kCbsDropDownList) --list;
    c.listHeight = list;
    cy = p.comboField;
  }
  c.rect = ChildRect(dialog, x, y, cx, cy);
  void* handle = c.handle;
  dialog.children.push_back(handle);
  state().windows[handle] = std::move(c);
  // The font is sent only after the control is in the window table, so Deliver can find it.
  if (dialog.dialogFont) Deliver(handle, win::kWmSetFont, reinterpret_cast<uintptr_t>(dialog.dialogFont), 0);
  return true;
}

// Takes the first script waiting for a dialog of this name.
DialogScript TakeScript(std::u16string_view name) {
  auto& scripts = state().scripts;
  for (auto it = scripts.begin(); it != scripts.end(); ++it) {
    if (!SameText(it->first, name)) continue;
    DialogScript script = std::move(it->second);
    scripts.erase(it);
    return script;
  }
  return nullptr;
}

// Returns runs.size() when no run has this window. The newest match wins.
size_t RunIndex(void* dialog) {
  auto& runs = state().runs;
  for (size_t i = runs.size(); i-- > 0;)
    if (runs[i].window == dialog) return i;
  return runs.size();
}
}  // namespace
}  // namespace sim::desktop

namespace platform {
using namespace sim::desktop;

intptr_t RunModalDialog(ModuleHandle module, const WChar* name, WindowHandle owner,
                        DialogProc procedure, intptr_t initParam) {
  // An injected failure returns -1 without touching the last error.
  if (sim::detail::Fails("DialogBoxParamW")) return -1;
  std::u16string templateName = name ? name : u"";
  const sim::DialogTemplate* t = sim::FindDialogTemplate(templateName);
  // The name needs both a registered template and a dialog resource in the given module. Otherwise
  // it fails with resource-name-not-found.
  if (!t || !sim::HasDialogResource(module, templateName)) {
    SetLastErrorCode(win::kErrorResourceNameNotFound);
    return -1;
  }
  auto& runs = state().runs;
  // The run is recorded before creation, so even a failed creation appears in DialogRuns, with its
  // window reset to null.
  sim::DialogRun started;
  started.name = templateName;
  started.owner = owner;
  started.initParam = initParam;
  runs.push_back(std::move(started));
  size_t index = runs.size() - 1;

  sim::Window& made = MakeDialogWindow(*t, owner, procedure);
  void* dialog = made.handle;
  runs[index].window = dialog;
  if (made.dialogFont) Deliver(dialog, win::kWmSetFont, reinterpret_cast<uintptr_t>(made.dialogFont), 0);
  // The dialog is looked up by handle each time because any delivered message may destroy it. The
  // first unknown class aborts: the window tree is destroyed without WM_DESTROY and -1 is
  // returned.
  for (const auto& control : t->controls) {
    sim::Window* d = sim::FindWindow(dialog);
    if (!d || !MakeControl(*d, control, module)) {
      sim::DestroyWindow(dialog);
      state().runs[index].window = nullptr;
      SetLastErrorCode(win::kErrorCannotFindWndClass);
      return -1;
    }
  }
  void* firstTabStop = FirstTabStop(*sim::FindWindow(dialog));
  // A nonzero WM_INITDIALOG reply lets the dialog manager set focus. The tab stop is recomputed,
  // since the procedure may have changed controls.
  if (Deliver(dialog, win::kWmInitDialog, reinterpret_cast<uintptr_t>(firstTabStop), initParam) &&
      sim::FindWindow(dialog))
    state().focus = FirstTabStop(*sim::FindWindow(dialog));

  sim::Window* owningWindow = sim::FindWindow(owner);
  // A dialog ended or destroyed during WM_INITDIALOG is never shown or scripted, and seen stays
  // false.
  if (!state().runs[index].ended && sim::FindWindow(dialog)) {
    state().runs[index].seen = true;
    sim::FindWindow(dialog)->style |= win::kWsVisible;
    if (owningWindow) owningWindow->style |= win::kWsDisabled;
    DeliverPosted();
    sim::DialogUser user(dialog);
    if (!user.Ended()) {
      sim::DialogScript script = TakeScript(templateName);
      if (script)
        script(user);
      else
        user.CloseBox();
    }
    DeliverPosted();
    // Abandoned marks a run whose script finished without the dialog ending.
    if (!state().runs[index].ended) state().runs[index].abandoned = true;
    // The owner is looked up again before re-enabling, since it may have gone during the run.
    if ((owningWindow = sim::FindWindow(owner)) != nullptr) owningWindow->style &= ~win::kWsDisabled;
  }
  if (sim::FindWindow(dialog)) Deliver(dialog, win::kWmDestroy, 0, 0);
  sim::DestroyWindow(dialog);
  state().focus = sim::FindWindow(owner) ? owner : nullptr;
  const sim::DialogRun& run = state().runs[index];
  // Gives the EndModalDialog result, or 0 when the dialog never ended. -1 comes only from the
  // failures above.
  return run.ended ? run.result : 0;
}

bool EndModalDialog(WindowHandle dialog, intptr_t result) {
  if (sim::detail::Fails("EndDialog")) return false;
  size_t index = RunIndex(dialog);
  // Fails for windows that never ran as a modal dialog, even if they exist.
  if (!sim::FindWindow(dialog) || index == state().runs.size()) {
    SetLastErrorCode(win::kErrorInvalidWindowHandle);
    return false;
  }
  auto& run = state().runs[index];
  // The first call fixes the result. Later calls still succeed but change nothing.
  if (!run.ended) {
    run.ended = true;
    run.result = result;
  }
  return true;
}

WindowHandle DialogItem(WindowHandle dialog, int id) {
  if (sim::detail::Fails("GetDlgItem")) return nullptr;
  sim::Window* c = sim::DialogControl(dialog, id);
  // Sets the last error only when the dialog itself is unknown.
  if (!c && !sim::FindWindow(dialog)) SetLastErrorCode(win::kErrorInvalidWindowHandle);
  return c ? c->handle : nullptr;  // a missing control leaves the last error alone, as on Wine
}

int DialogItemId(WindowHandle control) {
  if (sim::detail::Fails("GetDlgCtrlID")) return 0;
  sim::Window* c = sim::FindWindow(control);
  return c ? c->id : 0;
}

namespace {
// Shared path for the item calls. found reports whether the control exists, and a missing control
// yields 0.
intptr_t ToItem(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam, intptr_t lParam, bool* found) {
  sim::Window* c = sim::DialogControl(dialog, id);
  if (found) *found = c != nullptr;
  if (!c) {
    if (!sim::FindWindow(dialog)) SetLastErrorCode(win::kErrorInvalidWindowHandle);
    return 0;
  }
  return Deliver(c->handle, message, wParam, lParam);
}
}  // namespace

// Reports whether the control exists, not what WM_SETTEXT returned.
bool SetItemText(WindowHandle dialog, int id, const WChar* text) {
  if (sim::detail::Fails("SetDlgItemTextW")) return false;
  bool found;
  ToItem(dialog, id, win::kWmSetText, 0, reinterpret_cast<intptr_t>(text), &found);
  return found;
}

uint32_t GetItemText(WindowHandle dialog, int id, WChar* out, int capacity) {
  if (sim::detail::Fails("GetDlgItemTextW")) return 0;
  bool found;
  uint32_t n = uint32_t(ToItem(dialog, id, win::kWmGetText, uintptr_t(capacity), reinterpret_cast<intptr_t>(out), &found));
  // On a missing control, a positive capacity still leaves out as an empty string. The count
  // returned is 0.
  if (!found && capacity > 0) out[0] = 0;
  return n;
}

intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (sim::detail::Fails("SendDlgItemMessageW")) return 0;
  return ToItem(dialog, id, message, wParam, lParam, nullptr);
}

bool CheckItem(WindowHandle dialog, int id, uint32_t state) {
  if (sim::detail::Fails("CheckDlgButton")) return false;
  bool found;
  ToItem(dialog, id, win::kBmSetCheck, state, 0, &found);
  return found;
}

uint32_t ItemCheckState(WindowHandle dialog, int id) {
  if (sim::detail::Fails("IsDlgButtonChecked")) return 0;
  // A missing control also yields 0, indistinguishable from unchecked.
  return uint32_t(ToItem(dialog, id, win::kBmGetCheck, 0, 0, nullptr));
}

bool MapDialogUnits(WindowHandle dialog, Rect& rect) {
  if (sim::detail::Fails("MapDialogRect")) return false;
  sim::Window* d = sim::FindWindow(dialog);
  // Only windows with a dialog procedure count as dialogs here.
  if (!d || !d->procedure) {
    SetLastErrorCode(win::kErrorInvalidWindowHandle);
    return false;
  }
  // Converts in place with this dialog's base units. {4, 8, 8, 16} with baseX 8 and baseY 16
  // becomes {8, 16, 16, 32}.
  rect = {MulDivide(rect.left, d->baseX, 4), MulDivide(rect.top, d->baseY, 8),
          MulDivide(rect.right, d->baseX, 4), MulDivide(rect.bottom, d->baseY, 8)};
  return true;
}
}  // namespace platform
