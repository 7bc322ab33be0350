// The simulated dialog manager: where it puts dialogs and controls, what their procedures hear,
// and the user who answers them. Pixel figures are Wine's at the DPI named.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/last_error.h"
#include "platform/sim/sim_desktop.h"
#include "platform/win_constants.h"
#include "support/dialog_process.h"
#include "support/text.h"

namespace {
// The included file supplies the script texts. SetUp hands them to the simulation before each
// test.
const std::vector<std::string_view> kContractScripts = {
#include "contract_dialog_scripts.inc"
};

// Records what Recorder is sent and holds its settings. SetUp resets it before each test.
struct Seen {
  std::vector<uint32_t> messages;
  int initFocusId = 0;  // of the control WM_INITDIALOG names
  int helpControlId = 0;
  intptr_t initLParam = 0;
  // When true, Recorder ends the dialog with result from inside WM_INITDIALOG.
  bool endOnInit = false;
  // When true, an IDCANCEL command ends the dialog with result. Set it to false to leave the
  // dialog open after Escape.
  bool endOnCancel = true;
  // The value ended with on init or cancel. IDOK always ends with 1.
  intptr_t result = 7;
};
// A global, because Recorder is passed as a plain function and has no other place for state.
Seen seen;

// The dialog procedure used by every test. It logs each message, returns true for WM_INITDIALOG
// and WM_COMMAND, and returns false otherwise. For WM_INITDIALOG, wParam is the handle of the
// control that gets the focus.
bool Recorder(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  seen.messages.push_back(message);
  if (message == win::kWmInitDialog) {
    seen.initFocusId = platform::DialogItemId(reinterpret_cast<platform::WindowHandle>(wParam));
    seen.initLParam = lParam;
    // Ending here still returns true, so initialisation completes normally before the dialog is
    // torn down.
    if (seen.endOnInit) platform::EndModalDialog(dialog, seen.result);
    return true;
  }
  // For WM_HELP, lParam points at a sim::HelpInfo naming the control.
  if (message == win::kWmHelp) seen.helpControlId = reinterpret_cast<const sim::HelpInfo*>(lParam)->controlId;
  // The low 16 bits of wParam carry the command id.
  if (message == win::kWmCommand && (wParam & 0xFFFF) == win::kIdCancel && seen.endOnCancel)
    platform::EndModalDialog(dialog, seen.result);
  if (message == win::kWmCommand && (wParam & 0xFFFF) == win::kIdOk) platform::EndModalDialog(dialog, 1);
  return message == win::kWmCommand;
}

class SimDialogs : public DialogProcess {
 protected:
  // Resets Seen and installs the contract scripts. It then lists PROBEDLG and MIRROREDDLG under
  // resource type 5, the dialog resource type of Windows, in the exe module, so that showing them
  // by name can find them. MIRROREDDLG is pushed last, which one test relies on.
  void SetUp() override {
    DialogProcess::SetUp();
    seen = Seen{};
    sim::AddDialogScripts(kContractScripts);
    auto& resources = sim::FindModule(sim::kExeModule)->resources;
    resources.push_back({5, u"PROBEDLG"});
    resources.push_back({5, u"MIRROREDDLG"});
  }
  // Turns a rectangle into left, top, right, bottom so it can be compared with a braced list.
  static std::vector<int32_t> Corners(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
  // Uses the rectangle the simulation stores for the window, the same one the screen-position
  // checks compare.
  static std::vector<int32_t> Corners(void* window) { return Corners(sim::FindWindow(window)->rect); }
};
}  // namespace

// At each DPI the centred dialog, its OK button and its icon (id -1) must land on the pixel
// rectangles listed. The user then closes it with Escape.
TEST_F(SimDialogs, ACentredDialogAtEachDpi) {
  struct Case {
    int dpi;
    std::vector<int32_t> window, ok, icon;
  } cases[] = {
      {96, {442, 396, 838, 627}, {750, 592, 825, 613}, {456, 429, 488, 461}},
      {120, {377, 368, 903, 655}, {786, 613, 886, 639}, {394, 408, 434, 448}},
      {144, {344, 349, 935, 674}, {804, 627, 917, 657}, {363, 395, 411, 443}},
  };
  for (const auto& c : cases) {
    // Set before Show, so the dialog is laid out at this DPI.
    sim::machine().screenDpi = c.dpi;
    Show(u"DONEDLG", Recorder, [&](sim::DialogUser& user) {
      EXPECT_EQ(Corners(user.Dialog()), c.window) << c.dpi;
      EXPECT_EQ(Corners(sim::DialogControl(user.Dialog(), win::kIdOk)->rect), c.ok) << c.dpi;
      EXPECT_EQ(Corners(sim::DialogControl(user.Dialog(), -1)->rect), c.icon) << c.dpi;
      user.PressEscape();
    });
  }
}

// Walks the children from GW_CHILD through GW_HWNDNEXT. They must come in the listed order with
// exactly these classes, styles and rectangles, and with nothing after the last one.
TEST_F(SimDialogs, ControlsAsTheDialogManagerMakesThem) {
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    EXPECT_EQ(Corners(d), (std::vector<int32_t>{12, 8, 318, 183}));  // at 10, 20 dialog units
    platform::Rect client;
    platform::ClientRect(d, client);
    // The window is 306 by 175 pixels and its client area 300 by 150, so the frame and caption
    // take 6 pixels across and 25 down.
    EXPECT_EQ(Corners(client), (std::vector<int32_t>{0, 0, 300, 150}));
    struct Expected {
      int id;
      const char16_t* className;
      uint32_t style, exStyle;
      std::vector<int32_t> rect;
    } expected[] = {
        {301, u"ComboBox", 0x50000002, 0x4, {26, 41, 146, 61}},
        {302, u"ComboBox", 0x50000003, 0x4, {26, 68, 146, 88}},
        {303, u"ComboBox", 0x50000001, 0x4, {165, 41, 285, 131}},
        {304, u"Static", 0x50020000, 0x4, {26, 135, 101, 147}},
        {305, u"Static", 0x50000002, 0x4, {105, 135, 135, 147}},
        {306, u"Static", 0x50000081, 0x4, {150, 135, 180, 147}},
        {307, u"Edit", 0x50010000, 0x204, {26, 153, 101, 171}},
        {308, u"Button", 0x50010003, 0x4, {105, 153, 180, 168}},
        {309, u"Button", 0x50010009, 0x4, {195, 153, 270, 168}},
        {310, u"Button", 0x50010002, 0x4, {195, 135, 255, 150}},
        {311, u"Button", 0x58000000, 0x4, {270, 153, 300, 174}},
        {312, u"Button", 0x50000007, 0x4, {240, 90, 300, 120}},
    };
    platform::WindowHandle child = platform::RelatedWindow(d, win::kGwChild);
    for (const auto& e : expected) {
      ASSERT_NE(child, nullptr) << e.id;
      sim::Window* w = sim::FindWindow(child);
      EXPECT_EQ(w->id, e.id);
      EXPECT_EQ(w->className, e.className) << e.id;
      EXPECT_EQ(w->style, e.style) << e.id;
      EXPECT_EQ(w->exStyle, e.exStyle) << e.id;
      EXPECT_EQ(Corners(w->rect), e.rect) << e.id;
      child = platform::RelatedWindow(child, win::kGwHwndNext);
    }
    EXPECT_EQ(child, nullptr);
    platform::Rect dropped;
    // The dropped-list rectangle keeps the field's top and width but reaches well below the field:
    // 41 to 108, against the field's 41 to 61.
    platform::SendItemMessage(d, 301, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&dropped));
    EXPECT_EQ(Corners(dropped), (std::vector<int32_t>{26, 41, 146, 108}));
    platform::SendItemMessage(d, 302, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&dropped));
    EXPECT_EQ(Corners(dropped), (std::vector<int32_t>{26, 68, 146, 134}));
    user.PressEscape();
  });
}

// With no user script the dialog is closed from the close box. WM_CLOSE reaches Recorder and is
// followed by a WM_COMMAND, which ends the dialog with the result 5 set above. WM_SETFONT comes
// before WM_INITDIALOG, and the 77 passed to Show arrives as the init lParam.
TEST_F(SimDialogs, WhatTheProcedureHearsFromOpeningToClosing) {
  seen.result = 5;
  EXPECT_EQ(Show(u"PROBEDLG", Recorder, nullptr, 77), 5);  // closed with the close box
  EXPECT_EQ(seen.messages, (std::vector<uint32_t>{win::kWmSetFont, win::kWmInitDialog, win::kWmClose,
                                                  win::kWmCommand, win::kWmDestroy}));
  EXPECT_EQ(seen.initLParam, 77);
  const sim::DialogRun* run = sim::LastDialogRun(u"PROBEDLG");
  ASSERT_NE(run, nullptr);
  // The first tab stop: the combo boxes of this template have none, the edit control has one.
  EXPECT_EQ(seen.initFocusId, 307);
  EXPECT_TRUE(run->seen);
  EXPECT_TRUE(run->ended);
  EXPECT_FALSE(run->abandoned);
  EXPECT_EQ(sim::FindWindow(run->window), nullptr);  // destroyed
}

// Recorder ends the dialog inside WM_INITDIALOG with 3. Show still returns that value, but the run
// is marked unseen and the user script never runs.
TEST_F(SimDialogs, ADialogEndedDuringItsSetUpIsNeverSeen) {
  seen.endOnInit = true;
  seen.result = 3;
  bool scripted = false;
  EXPECT_EQ(Show(u"PROBEDLG", Recorder, [&](sim::DialogUser&) { scripted = true; }), 3);
  EXPECT_FALSE(sim::LastDialogRun(u"PROBEDLG")->seen);
  EXPECT_FALSE(scripted);
}

// With endOnCancel false, Escape reaches Recorder but nothing ends the dialog. The script returns
// with the dialog still open, Show answers 0 and the run is recorded as abandoned.
TEST_F(SimDialogs, ADialogTheUserLeavesOpenIsAbandoned) {
  seen.endOnCancel = false;
  EXPECT_EQ(Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) { user.PressEscape(); }), 0);
  EXPECT_TRUE(sim::LastDialogRun(u"PROBEDLG")->abandoned);
}

// Click answers whether the click reached an enabled, visible control. 308 toggles on each click,
// 310 stays unchecked, and 311, the unknown id 999 and a hidden 308 all refuse.
TEST_F(SimDialogs, TheUserClicksTypesAndPressesKeys) {
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    EXPECT_TRUE(user.Click(308));
    EXPECT_EQ(sim::SentMessages().back().message, win::kWmCommand);
    EXPECT_EQ(sim::SentMessages().back().wParam, 308u);  // BN_CLICKED is 0
    EXPECT_EQ(platform::ItemCheckState(d, 308), win::kBstChecked);
    EXPECT_TRUE(user.Click(308));
    EXPECT_EQ(platform::ItemCheckState(d, 308), win::kBstUnchecked);
    EXPECT_TRUE(user.Click(310));  // a plain check box is the program's to tick
    EXPECT_EQ(platform::ItemCheckState(d, 310), win::kBstUnchecked);
    EXPECT_FALSE(user.Click(311));  // disabled
    EXPECT_FALSE(user.Click(999));
    platform::ShowWindowAs(platform::DialogItem(d, 308), win::kSwHide);
    EXPECT_FALSE(user.Click(308));

    // Typing sets the edit text and then sends WM_COMMAND with EN_CHANGE in the high 16 bits and
    // the id in the low 16.
    EXPECT_TRUE(user.Type(307, u"*.iso"));
    EXPECT_EQ(sim::DialogControl(d, 307)->text, u"*.iso");
    EXPECT_EQ(sim::SentMessages().back().wParam, 307u | (win::kEnChange << 16));

    // F1 adds exactly one message, WM_HELP, which names the focused control.
    size_t before = seen.messages.size();
    user.PressF1();
    ASSERT_EQ(seen.messages.size(), before + 1);
    EXPECT_EQ(seen.messages.back(), win::kWmHelp);
    EXPECT_EQ(seen.helpControlId, 307);  // the focus is where the user typed
    user.PressEnter();                // no default push button: IDOK
  });
  // Enter sent IDOK, and Recorder ends every IDOK with 1.
  EXPECT_EQ(sim::LastDialogRun(u"PROBEDLG")->result, 1);
}

// Both calls answer the earlier state. Enabling answers true only when the window was disabled
// before, and showing answers true only when it was visible before.
TEST_F(SimDialogs, EnableAndShowAnswerTheFormerState) {
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    platform::WindowHandle edit = platform::DialogItem(user.Dialog(), 307);
    // The first disable finds the edit enabled and answers false. The second finds it already
    // disabled and answers true.
    EXPECT_FALSE(platform::EnableWindowInput(edit, false));
    EXPECT_TRUE(platform::EnableWindowInput(edit, false));
    EXPECT_FALSE(platform::IsWindowEnabledNow(edit));
    EXPECT_TRUE(platform::EnableWindowInput(edit, true));
    EXPECT_TRUE(platform::ShowWindowAs(edit, win::kSwHide));
    EXPECT_FALSE(platform::IsWindowShown(edit));
    EXPECT_FALSE(platform::ShowWindowAs(edit, win::kSwRestore));
    EXPECT_TRUE(platform::IsWindowShown(edit));
    // An id with no control gives a null handle.
    EXPECT_EQ(platform::DialogItem(user.Dialog(), 4242), nullptr);
    user.PressEscape();
  });
}

// Three ways to fail to show a dialog, each answering -1. One name is unknown. One has its script
// but no resource entry. One needs a window class that is not registered.
TEST_F(SimDialogs, WhatCannotBeShownAnswersMinusOne) {
  EXPECT_EQ(Show(u"NOSUCHDLG", Recorder), -1);
  EXPECT_EQ(platform::LastError(), win::kErrorResourceNameNotFound);
  // pop_back removes the entry pushed last in SetUp, which is MIRROREDDLG.
  sim::FindModule(sim::kExeModule)->resources.pop_back();  // the template exists, the resource not
  EXPECT_EQ(Show(u"MIRROREDDLG", Recorder), -1);
  // A rich-edit control needs its library.
  sim::Reset();
  InstallExeResources();
  EXPECT_EQ(Show(u"SETUPDLG", Recorder), -1);
  EXPECT_EQ(platform::LastError(), win::kErrorCannotFindWndClass);
  // Creation fails while the controls are being made, before WM_INITDIALOG, so the procedure has
  // heard at most WM_SETFONT.
  EXPECT_TRUE(seen.messages.empty() || seen.messages.back() == win::kWmSetFont);
}

// In a mirrored dialog the client's right edge is 3 pixels inside the window's right edge, and x
// is counted leftwards from it. Placing the label at x 10 with width 30 therefore gives right =
// clientRight - 10 and left = clientRight - 40.
TEST_F(SimDialogs, AMirroredDialogPlacesItsControlsFromTheRight) {
  Show(u"MIRROREDDLG", Recorder, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    sim::Window* label = sim::DialogControl(d, 304);
    int32_t clientRight = sim::FindWindow(d)->rect.right - 3;
    EXPECT_EQ(label->rect.right, clientRight - 11);  // 7 dialog units from the right edge
    EXPECT_TRUE(label->exStyle & win::kWsExLayoutRtl);
    // A child's position is counted from the right as well.
    platform::PlaceWindow(label->handle, nullptr, 10, 10, 30, 10, win::kSwpNoZOrder);
    EXPECT_EQ(label->rect.right, clientRight - 10);
    EXPECT_EQ(label->rect.left, clientRight - 40);
    user.PressEscape();
  });
}

// With the process layout set to right-to-left, PROBEDLG gets WS_EX_LAYOUTRTL. Label 304 keeps its
// offsets, but they now count from the right. It sits 11 to 86 pixels from the client's left edge
// at 15, at 26 to 101. Mirrored from the right edge at 315, this becomes 229 to 304.
TEST_F(SimDialogs, TheProcessLayoutMirrorsEveryNewDialog) {
  sim::machine().layoutRightToLeft = true;
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    EXPECT_TRUE(sim::FindWindow(user.Dialog())->exStyle & win::kWsExLayoutRtl);
    EXPECT_EQ(Corners(sim::DialogControl(user.Dialog(), 304)->rect), (std::vector<int32_t>{229, 135, 304, 147}));
    user.PressEscape();
  });
}

// Asked for a height of 100, the drop-down combo keeps its window at the 20-pixel field and gives
// the remaining 80 to the list's dropped rectangle.
TEST_F(SimDialogs, ADropDownComboKeepsItsFieldAndGivesTheRestToItsList) {
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    platform::WindowHandle combo = platform::DialogItem(user.Dialog(), 301);
    platform::PlaceWindow(combo, nullptr, 7, 7, 80, 100, win::kSwpNoZOrder);
    platform::Rect window, dropped;
    platform::WindowRect(combo, window);
    platform::SendWindowMessage(combo, win::kCbGetDroppedControlRect, 0, reinterpret_cast<intptr_t>(&dropped));
    EXPECT_EQ(window.bottom - window.top, 20);
    EXPECT_EQ(dropped.bottom - dropped.top, 80);
    user.PressEscape();
  });
}

// First, a nested RunModalDialog with no script for MIRROREDDLG closes by itself. It records the
// owner, and the owner is enabled again afterwards. Then nested OnDialog handlers check that the
// owner is disabled while the inner dialog is open. The final RunModalDialog drives both handlers.
TEST_F(SimDialogs, TheOwnerWaitsDisabledWhileADialogItOwnsIsOpen) {
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& outer) {
    void* owner = outer.Dialog();
    platform::RunModalDialog(sim::kExeModule, u"MIRROREDDLG", owner, Recorder, 0);
    EXPECT_TRUE(sim::FindWindow(owner)->Enabled());
    EXPECT_EQ(sim::LastDialogRun(u"MIRROREDDLG")->owner, owner);
    outer.PressEscape();
  });
  sim::OnDialog(u"PROBEDLG", [](sim::DialogUser& outer) {
    sim::OnDialog(u"MIRROREDDLG", [&](sim::DialogUser& inner) {
      EXPECT_FALSE(sim::FindWindow(outer.Dialog())->Enabled());
      inner.PressEscape();
    });
    platform::RunModalDialog(sim::kExeModule, u"MIRROREDDLG", outer.Dialog(), Recorder, 0);
    outer.PressEscape();
  });
  platform::RunModalDialog(sim::kExeModule, u"PROBEDLG", nullptr, Recorder, 0);
}

// At 120 DPI a rectangle of 4 by 8 dialog units, one base unit each way, maps to 8 by 15 pixels.
TEST_F(SimDialogs, MapDialogRectUsesTheDialogsBaseUnits) {
  sim::machine().screenDpi = 120;
  Show(u"PROBEDLG", Recorder, [](sim::DialogUser& user) {
    platform::Rect r{0, 0, 4, 8};
    ASSERT_TRUE(platform::MapDialogUnits(user.Dialog(), r));
    EXPECT_EQ(Corners(r), (std::vector<int32_t>{0, 0, 8, 15}));
    user.PressEscape();
  });
}
