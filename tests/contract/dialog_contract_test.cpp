// Dialogs, their controls and their messages, at 96 DPI on a 1280 x 1024 screen.
#include <map>
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "contract/contract_templates.h"
#include "platform/dialogs.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/win_constants.h"
#include "runtime/system_libraries.h"
#include "support/text.h"

namespace {
using Corners = std::vector<int32_t>;
// Flattens a rectangle into left, top, right, bottom so that gtest compares and prints it as a
// vector.
Corners Of(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct Control {
  int id = 0;
  std::u16string className, text;
  uint32_t style = 0, exStyle = 0;
  // dropped is filled only for combo boxes, and stays empty for every other class.
  Corners rect, dropped;
};

// A dialog as its WM_INITDIALOG finds it.
struct Observed {
  std::u16string className, caption;
  uint32_t style = 0, exStyle = 0;
  Corners window, client, baseUnits;
  std::vector<Control> controls;
  // Only WM_SETFONT and WM_INITDIALOG are recorded.
  std::vector<uint32_t> messages;  // up to WM_INITDIALOG
  int initFocusId = 0;
  intptr_t initParam = 0;
};
// These are globals because Observer is a plain dialog procedure with no context pointer. SetUp
// and Observe reset them before each use.
Observed observed;
bool mirrorOnSetFont = false;

std::u16string ClassOf(platform::WindowHandle w) {
  WChar name[64];
  int n = platform::WindowClassName(w, name, 64);
  return std::u16string(name, size_t(n));
}

std::u16string TitleOf(platform::WindowHandle w) {
  WChar text[512];
  int n = platform::WindowTitle(w, text, 512);
  return std::u16string(text, size_t(n));
}

Control Describe(platform::WindowHandle w) {
  Control c;
  c.id = platform::DialogItemId(w);
  c.className = ClassOf(w);
  c.text = TitleOf(w);
  c.style = uint32_t(platform::WindowLong(w, win::kGwlStyle));
  c.exStyle = uint32_t(platform::WindowLong(w, win::kGwlExStyle));
  platform::Rect r;
  platform::WindowRect(w, r);
  c.rect = Of(r);
  if (c.className == u"ComboBox") {
    platform::Rect d{};
    platform::SendWindowMessage(w, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&d));
    c.dropped = Of(d);
  }
  return c;
}

bool Observer(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // WM_SETFONT arrives before the controls exist, so the layout set here is what the mirrored-font
  // test expects the controls created afterwards to inherit.
  if (message == win::kWmSetFont || message == win::kWmInitDialog) observed.messages.push_back(message);
  if (message == win::kWmSetFont && mirrorOnSetFont)
    platform::ChangeWindowLong(dialog, win::kGwlExStyle,
                               platform::WindowLong(dialog, win::kGwlExStyle) | int32_t(win::kWsExLayoutRtl));
  // Returning false leaves every other message to default dialog handling.
  if (message != win::kWmInitDialog) return false;
  observed.className = ClassOf(dialog);
  observed.caption = TitleOf(dialog);
  observed.style = uint32_t(platform::WindowLong(dialog, win::kGwlStyle));
  observed.exStyle = uint32_t(platform::WindowLong(dialog, win::kGwlExStyle));
  platform::Rect r;
  platform::WindowRect(dialog, r);
  observed.window = Of(r);
  platform::ClientRect(dialog, r);
  observed.client = Of(r);
  // Mapping 4 by 8 dialog units yields the dialog's base units in pixels: 4 horizontal units make
  // one average character width and 8 vertical units one character height. The tests expect {6,
  // 12}.
  platform::Rect units{0, 0, 4, 8};
  platform::MapDialogUnits(dialog, units);
  observed.baseUnits = {units.right, units.bottom};
  for (auto child = platform::RelatedWindow(dialog, win::kGwChild); child;
       child = platform::RelatedWindow(child, win::kGwHwndNext))
    observed.controls.push_back(Describe(child));
  // WM_INITDIALOG's wParam is the control about to receive the focus.
  observed.initFocusId = platform::DialogItemId(reinterpret_cast<platform::WindowHandle>(wParam));
  observed.initParam = lParam;
  // Ending with 42 lets Observe tell a dialog that reached WM_INITDIALOG apart from one that never
  // ran; a missing template returns -1.
  platform::EndModalDialog(dialog, 42);
  return true;
}

// Rounds half up for non-negative inputs. For example, MulDivide(203, 6, 4) is (1218 + 2) / 4 =
// 305.
int MulDivide(int a, int b, int c) { return int((int64_t(a) * b + c / 2) / c); }

class DialogContract : public Contract {
 protected:
  void SetUp() override {
    Contract::SetUp();
    observed = Observed{};
    mirrorOnSetFont = false;
    // Loading riched20.dll makes the RichEdit20W class available, which SETUPDLG's control 5127
    // needs.
    ASSERT_NE(LoadSystemLibrary(u"riched20.dll"), nullptr);
  }
  // initParam reaches Observer as WM_INITDIALOG's lParam.
  static Observed Observe(const char16_t* name, intptr_t initParam = 0) {
    observed = Observed{};
    EXPECT_EQ(platform::RunModalDialog(platform::ExecutableModule(), name, nullptr, Observer, initParam), 42)
        << Utf8(name);
    return observed;
  }
};
}  // namespace

TEST_F(DialogContract, EveryTemplateBecomesTheDialogItDescribes) {
  const int screenWidth = platform::SystemMetric(win::kSmCxScreen);
  const int screenHeight = platform::SystemMetric(win::kSmCyScreen);
  const int border = platform::SystemMetric(win::kSmCxDlgFrame);
  // top is the distance from the window's top edge to the client area: frame plus caption, 3 + 19
  // = 22.
  const int top = border + platform::SystemMetric(win::kSmCyCaption);
  EXPECT_EQ(screenWidth, 1280);
  EXPECT_EQ(screenHeight, 1024);
  EXPECT_EQ(border, 3);
  EXPECT_EQ(top, 22);
  for (const char16_t* name : {u"SETUPDLG", u"SETUPCONTEXTITEMS", u"DONEDLG", u"PROBEDLG"}) {
    SCOPED_TRACE(Utf8(name));
    const sim::DialogTemplate& t = ContractTemplate(name);
    Observed d = Observe(name);
    EXPECT_EQ(d.className, u"#32770");
    EXPECT_EQ(d.caption, t.caption);
    EXPECT_EQ(d.baseUnits, (Corners{6, 12}));
    // The dialog manager completes the template's styles.
    EXPECT_EQ(d.style, t.style | win::kWsClipSiblings | win::kDs3dLook);
    EXPECT_EQ(d.exStyle, t.exStyle | win::kWsExControlParent | win::kWsExWindowEdge | win::kWsExDlgModalFrame);
    // Dialog units become pixels as 6/4 across and 12/8 down, so a template 200 units wide gets a
    // client area 300 pixels wide.
    int width = MulDivide(t.cx, 6, 4), height = MulDivide(t.cy, 12, 8);
    EXPECT_EQ(d.client, (Corners{0, 0, width, height}));
    int outerWidth = width + 2 * border, outerHeight = height + top + border;
    // A DS_CENTER dialog is centred on the screen by its outer size. Otherwise the template
    // position marks the client origin, so the window starts one frame to the left: x = 10 gives
    // 15 - 3 = 12.
    int left = (t.style & win::kDsCenter) ? (screenWidth - outerWidth) / 2 : MulDivide(t.x, 6, 4) - border;
    int upper = (t.style & win::kDsCenter) ? (screenHeight - outerHeight) / 2 : MulDivide(t.y, 12, 8) - top;
    EXPECT_EQ(d.window, (Corners{left, upper, left + outerWidth, upper + outerHeight}));

    ASSERT_EQ(d.controls.size(), t.controls.size());
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const sim::ControlTemplate& ct = t.controls[i];
      const Control& c = d.controls[i];
      SCOPED_TRACE(ct.id);
      EXPECT_EQ(c.id, ct.id);
      EXPECT_EQ(c.className, ct.className);
      EXPECT_EQ(c.text, ct.text);
      // Edit controls trade their border for a sunken edge; combo boxes and rich-edit controls
      // keep their scroll bars to themselves.
      uint32_t style = ct.style, exStyle = ct.exStyle | win::kWsExNoParentNotify;
      if (ct.className == u"Edit" && (style & win::kWsBorder)) {
        style &= ~win::kWsBorder;
        exStyle |= win::kWsExClientEdge;
      }
      if (ct.className == u"ComboBox" || ct.className == u"RichEdit20W") style &= ~(win::kWsVScroll | win::kWsHScroll);
      EXPECT_EQ(c.style, style) << std::hex << c.style << " " << style;
      EXPECT_EQ(c.exStyle, exStyle) << std::hex << c.exStyle << " " << exStyle;
      // Control positions are measured from the client origin, which lies at left + border and
      // upper + top on the screen.
      int x = left + border + MulDivide(ct.x, 6, 4), y = upper + top + MulDivide(ct.y, 12, 8);
      int cx = MulDivide(ct.cx, 6, 4), cy = MulDivide(ct.cy, 12, 8);
      bool icon = ct.className == u"Static" && (ct.style & 0x1F) == win::kSsIcon;
      // An icon static takes the 32-pixel icon size whatever its template says.
      if (icon) cx = cy = platform::SystemMetric(win::kSmCxIcon);  // the icon's own size
      bool dropDown = ct.className == u"ComboBox" && (ct.style & win::kCbsTypeMask) != win::kCbsSimple;
      if (dropDown) cy = 20;  // the selection field: the rest belongs to the list
      EXPECT_EQ(c.rect, (Corners{x, y, x + cx, y + cy}));
    }
  }
}

TEST_F(DialogContract, ComboBoxesAndTheirLists) {
  Observed d = Observe(u"PROBEDLG");
  std::map<int, Control> byId;
  for (const auto& c : d.controls) byId[c.id] = c;
  // Lists of whole items: 60 dialog units leave 70 pixels below the field, five items of 13.
  EXPECT_EQ(byId[301].dropped, (Corners{26, 41, 146, 108}));
  EXPECT_EQ(byId[302].dropped, (Corners{26, 68, 146, 134}));
  // Control 303 is checked by its window rectangle: 120 by 90 pixels, its template size with
  // nothing taken off.
  EXPECT_EQ(byId[303].rect, (Corners{165, 41, 285, 131}));
}

TEST_F(DialogContract, WhatTheProcedureHearsBeforeItsSetUp) {
  Observed d = Observe(u"DONEDLG", 1234);
  // The font message comes before WM_INITDIALOG.
  EXPECT_EQ(d.messages, (std::vector<uint32_t>{win::kWmSetFont, win::kWmInitDialog}));
  EXPECT_EQ(d.initParam, 1234);
  // Control 1 is the IDOK button.
  EXPECT_EQ(d.initFocusId, win::kIdOk);  // the first tab stop
}

TEST_F(DialogContract, AMirroredTemplatePlacesItsControlsFromTheRight) {
  const sim::DialogTemplate& t = ContractTemplate(u"MIRROREDDLG");
  Observed d = Observe(u"MIRROREDDLG");
  EXPECT_TRUE(d.exStyle & win::kWsExLayoutRtl);
  // The window's right edge minus its 3-pixel frame is the client area's right edge on screen.
  // Mirrored x positions count leftward from there, so rect[2] is each control's right edge.
  int clientRight = d.window[2] - 3;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const auto& ct = t.controls[i];
    EXPECT_TRUE(d.controls[i].exStyle & win::kWsExLayoutRtl) << ct.id;
    EXPECT_EQ(d.controls[i].rect[2], clientRight - MulDivide(ct.x, 6, 4)) << ct.id;
  }
}

TEST_F(DialogContract, TheLayoutSetWhenTheFontArrivesMirrorsTheControls) {
  mirrorOnSetFont = true;
  Observed d = Observe(u"DONEDLG");
  EXPECT_TRUE(d.exStyle & win::kWsExLayoutRtl);
  int clientRight = d.window[2] - 3;
  for (const auto& c : d.controls) EXPECT_TRUE(c.exStyle & win::kWsExLayoutRtl) << c.id;
  const auto& ok = d.controls.front();  // at 203 dialog units, 50 wide
  // 203 units are 305 pixels and 50 units are 75, so the OK button spans from clientRight - 380 to
  // clientRight - 305.
  EXPECT_EQ(ok.rect[2], clientRight - MulDivide(203, 6, 4));
  EXPECT_EQ(ok.rect[0], clientRight - MulDivide(203, 6, 4) - MulDivide(50, 6, 4));
}

namespace {
// Runs the probe and lets a check work on the open dialog.
void (*check)(platform::WindowHandle) = nullptr;
bool Checker(platform::WindowHandle dialog, uint32_t message, uintptr_t, intptr_t) {
  if (message != win::kWmInitDialog) return false;
  check(dialog);
  platform::EndModalDialog(dialog, 1);
  return true;
}
void WithDialog(const char16_t* name, void (*f)(platform::WindowHandle)) {
  check = f;
  // Checker ends every dialog with 1, so any other result means the check never ran.
  EXPECT_EQ(platform::RunModalDialog(platform::ExecutableModule(), name, nullptr, Checker, 0), 1);
}
}  // namespace

TEST_F(DialogContract, PlacingControls) {
  WithDialog(u"PROBEDLG", [](platform::WindowHandle d) {
    platform::WindowHandle label = platform::DialogItem(d, 304);
    // PlaceWindow takes client coordinates. The client origin sits at (15, 30) on screen, so (10,
    // 10) with a size of 30 by 10 lands at (25, 40, 55, 50).
    ASSERT_TRUE(platform::PlaceWindow(label, nullptr, 10, 10, 30, 10, win::kSwpNoZOrder));
    platform::Rect r;
    platform::WindowRect(label, r);
    EXPECT_EQ(Of(r), (Corners{25, 40, 55, 50}));
    ASSERT_TRUE(platform::MoveWindowTo(label, 20, 12, 40, 12, true));
    platform::WindowRect(label, r);
    EXPECT_EQ(Of(r), (Corners{35, 42, 75, 54}));
    // A drop-down combo box keeps its field; the rest of the height goes to its list.
    platform::WindowHandle combo = platform::DialogItem(d, 301);
    platform::PlaceWindow(combo, nullptr, 7, 7, 80, 100, win::kSwpNoZOrder);
    platform::Rect dropped;
    platform::WindowRect(combo, r);
    platform::SendWindowMessage(combo, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&dropped));
    EXPECT_EQ(Of(r), (Corners{22, 37, 102, 57}));
    EXPECT_EQ(Of(dropped), (Corners{22, 37, 102, 117}));
    // A dialog that changes size keeps its controls where they were.
    platform::Rect before;
    platform::WindowRect(label, before);
    // SWP_NOMOVE keeps the position. A 500 by 300 window leaves a client area of 494 by 275: 6
    // pixels go to the side frames, and 22 + 3 to the caption and bottom frame.
    platform::PlaceWindow(d, nullptr, 0, 0, 500, 300, win::kSwpNoZOrder | win::kSwpNoMove);
    platform::WindowRect(label, r);
    EXPECT_EQ(Of(r), Of(before));
    platform::Rect client;
    platform::ClientRect(d, client);
    EXPECT_EQ(Of(client), (Corners{0, 0, 494, 275}));
    // Positions are held to 16 bits, sizes to 0 to 32767.
    platform::Rect origin;
    platform::WindowRect(d, origin);
    // Each case is tried first on the label, whose client origin is at (3, 22) once the dialog
    // sits at (0, 0), and then on the dialog itself. Positions clamp to the signed 16-bit range
    // and sizes to 32767, and negative sizes become 0. For example, x = -50000 with a width of 10
    // gives a dialog at -32768 to -32758 and a control at -32765 to -32755.
    struct Case {
      int x, y, cx, cy;
      Corners control, dialog;
    } cases[] = {
        {0, 0, 40000, 10, {3, 22, 32770, 32}, {0, 0, 32767, 10}},
        {-50000, 0, 10, 10, {-32765, 22, -32755, 32}, {-32768, 0, -32758, 10}},
        {0, 0, -5, -5, {3, 22, 3, 22}, {0, 0, 0, 0}},
        {2000000000, 0, 2000000000, 10, {32770, 22, 65537, 32}, {32767, 0, 65534, 10}},
    };
    // Resetting the dialog to (0, 0) fixes the client origin that the control expectations assume.
    platform::PlaceWindow(d, nullptr, 0, 0, 400, 300, win::kSwpNoZOrder);
    for (const auto& c : cases) {
      platform::PlaceWindow(label, nullptr, c.x, c.y, c.cx, c.cy, win::kSwpNoZOrder);
      platform::WindowRect(label, r);
      EXPECT_EQ(Of(r), c.control) << c.x << " " << c.cx;
    }
    // The dialog cases run last because moving the dialog shifts the client origin the control
    // cases rely on.
    for (const auto& c : cases) {
      platform::PlaceWindow(d, nullptr, c.x, c.y, c.cx, c.cy, win::kSwpNoZOrder);
      platform::WindowRect(d, r);
      EXPECT_EQ(Of(r), c.dialog) << c.x << " " << c.cx;
    }
  });
  WithDialog(u"MIRROREDDLG", [](platform::WindowHandle d) {
    platform::Rect window, r;
    platform::WindowRect(d, window);
    platform::WindowHandle label = platform::DialogItem(d, 304);
    platform::PlaceWindow(label, nullptr, 10, 10, 30, 10, win::kSwpNoZOrder);
    platform::WindowRect(label, r);
    // In a mirrored dialog, x counts from the client's right edge, so x = 10 with width 30 spans
    // from 40 to 10 pixels left of it.
    EXPECT_EQ(r.right, window.right - 3 - 10);
    EXPECT_EQ(r.left, window.right - 3 - 40);
  });
}

TEST_F(DialogContract, ControlsAnswerAsTheirClassesDo) {
  WithDialog(u"PROBEDLG", [](platform::WindowHandle d) {
    EXPECT_TRUE(platform::CheckItem(d, 308, win::kBstChecked));
    EXPECT_EQ(platform::ItemCheckState(d, 308), win::kBstChecked);
    EXPECT_EQ(platform::ItemCheckState(d, 304), 0u);  // a static text cannot be ticked
    EXPECT_TRUE(platform::SetItemText(d, 307, u"*.iso;*.img"));
    WChar text[8];
    // An 8-unit buffer holds 7 characters plus the terminator, and the returned count leaves the
    // terminator out.
    EXPECT_EQ(platform::GetItemText(d, 307, text, 8), 7u);
    EXPECT_EQ(Text(text), u"*.iso;*");
    EXPECT_EQ(platform::DialogItem(d, 4242), nullptr);
    platform::WindowHandle edit = platform::DialogItem(d, 307);
    EXPECT_EQ(platform::WindowLong(edit, win::kGwlId), 307);
    // The result is whether the window was disabled before, so false means it had been enabled.
    EXPECT_FALSE(platform::EnableWindowInput(edit, false));
    EXPECT_TRUE(platform::EnableWindowInput(edit, true));
    EXPECT_TRUE(platform::IsWindowEnabledNow(edit));
    // ShowWindow reports whether the window was visible before the call. The first hide returns
    // true and the second false; SW_RESTORE on the hidden edit returns false and shows it again,
    // so the next hide returns true.
    EXPECT_TRUE(platform::ShowWindowAs(edit, win::kSwHide));  // its own style counts, not the dialog's
    EXPECT_FALSE(platform::ShowWindowAs(edit, win::kSwHide));
    EXPECT_FALSE(platform::ShowWindowAs(edit, win::kSwRestore));
    EXPECT_TRUE(platform::ShowWindowAs(edit, win::kSwHide));
    EXPECT_EQ(platform::WindowLong(edit, win::kGwlStyle) & int32_t(win::kWsVisible), 0);
    WChar name[4];
    // A 4-unit buffer truncates the class name to 3 characters, and the count of characters copied
    // is returned.
    EXPECT_EQ(platform::WindowClassName(platform::DialogItem(d, 301), name, 4), 3);
    EXPECT_EQ(Text(name), u"Com");
  });
  WithDialog(u"SETUPDLG", [](platform::WindowHandle d) {
    // A rich-edit control answers its background colour with the one it had: the window colour.
    intptr_t before = platform::SendItemMessage(d, 5127, win::kEmSetBkgndColor, 0,
                                                intptr_t(platform::SystemColor(win::kColorBtnFace)));
    // The first call returns the edit's original colour; the second returns the button-face colour
    // the first call set.
    EXPECT_EQ(uint32_t(before), platform::SystemColor(win::kColorWindow));
    intptr_t after = platform::SendItemMessage(d, 5127, win::kEmSetBkgndColor, 0, 0x123456);
    EXPECT_EQ(uint32_t(after), platform::SystemColor(win::kColorBtnFace));
  });
}

TEST_F(DialogContract, SystemValuesAt96Dpi) {
  EXPECT_EQ(platform::SystemMetric(win::kSmCyCaption), 19);
  EXPECT_EQ(platform::SystemMetric(win::kSmCyDlgFrame), 3);
  EXPECT_EQ(platform::SystemMetric(win::kSmCxIcon), 32);
  EXPECT_EQ(platform::SystemColor(win::kColorWindow), 0xFFFFFFu);
  EXPECT_EQ(platform::SystemColor(win::kColorBtnFace), 0xF5F5F5u);  // Wine's light grey
  EXPECT_NE(platform::DesktopWindow(), nullptr);
}

TEST_F(DialogContract, AMissingTemplateIsNoDialog) {
  // A missing template gives -1 with ERROR_RESOURCE_NAME_NOT_FOUND, and Observer is never called,
  // so no message is recorded.
  EXPECT_EQ(platform::RunModalDialog(platform::ExecutableModule(), u"NOSUCHDLG", nullptr, Observer, 0), -1);
  EXPECT_EQ(platform::LastError(), win::kErrorResourceNameNotFound);
  EXPECT_TRUE(observed.messages.empty());
}

TEST_F(DialogContract, TheHelpViewersEntry) {
  platform::ModuleHandle help = LoadSystemLibrary(u"hhctrl.ocx");
  ASSERT_NE(help, nullptr);
  EXPECT_NE(platform::FindProcedure(help, "HtmlHelpW"), nullptr);
  // An unknown export yields null and leaves ERROR_PROC_NOT_FOUND as the last error.
  EXPECT_EQ(platform::FindProcedure(help, "NoSuchEntry"), nullptr);
  EXPECT_EQ(platform::LastError(), win::kErrorProcNotFound);
}
