// Dialogs take their texts, caption and size from the language file. Figures are pixels at 96
// DPI, where "DONEDLG" opens as a 390 x 206 client area in a window at 442, 396, 838, 627.
#include "lang/dialog_localisation.h"

#include <gtest/gtest.h>

#include <map>

#include "lang/string_lookup.h"
#include "platform/sim/sim_desktop.h"
#include "platform/win_constants.h"
#include "support/dialog_process.h"
#include "support/text.h"

namespace {
// The dialog templates these tests open, added to the simulation in SetUp.
const std::vector<std::string_view> kContractScripts = {
#include "contract_dialog_scripts.inc"
};

using Corners = std::vector<int32_t>;
// Flattens a rectangle to left, top, right, bottom, so whole layouts compare with ==.
Corners Of(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// What a dialog looks like once open: its rectangles, caption and every control.
struct Look {
  Corners window, client;
  std::u16string caption;
  uint32_t exStyle = 0;
  // These maps are keyed by control id, so two children sharing an id would keep only the last
  // one's values.
  std::map<int, Corners> rects;
  std::map<int, std::u16string> texts;
  std::map<int, int> listHeights;
};

// A global read by Procedure during WM_INITDIALOG. Open sets it before each Show. keepFrame is
// passed on to LocaliseDialog.
struct Localising {
  const char16_t* name = u"DONEDLG";
  bool localise = true;
  bool keepFrame = false;
} how;

bool Procedure(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  // Localises only at initialisation, and only when the test asked for it, so Open(name, false)
  // gives the template's plain look.
  if (message == win::kWmInitDialog && how.localise) LocaliseDialog(dialog, how.name, how.keepFrame);
  if (message == win::kWmCommand && (wParam & 0xFFFF) == win::kIdCancel) platform::EndModalDialog(dialog, 0);
  return message == win::kWmInitDialog || message == win::kWmCommand;
}

class DialogLocalisation : public DialogProcess {
 protected:
  void SetUp() override {
    DialogProcess::SetUp();
    how = Localising{};
    sim::AddDialogScripts(kContractScripts);
    // Registers PROBEDLG and MIRROREDDLG among the executable module's resources.
    sim::FindModule(sim::kExeModule)->resources.push_back({5, u"PROBEDLG"});
    sim::FindModule(sim::kExeModule)->resources.push_back({5, u"MIRROREDDLG"});
  }

  static Look Open(const char16_t* name, bool localise = true, bool keepFrame = false) {
    how = {name, localise, keepFrame};
    Look look;
    // Everything is captured while the dialog is open. Escape then ends it through Procedure's
    // Cancel branch.
    Show(name, Procedure, [&](sim::DialogUser& user) {
      sim::Window* d = sim::FindWindow(user.Dialog());
      platform::Rect client;
      platform::ClientRect(d->handle, client);
      look = {Of(d->rect), Of(client), d->text, d->exStyle, {}, {}, {}};
      for (void* child : d->children) {
        sim::Window* c = sim::FindWindow(child);
        look.rects[c->id] = Of(c->rect);
        look.texts[c->id] = c->text;
        look.listHeights[c->id] = c->listHeight;
      }
      user.PressEscape();
    });
    return look;
  }
};
}  // namespace

TEST_F(DialogLocalisation, WithoutALanguageFileNothingChanges) {
  Look plain = Open(u"DONEDLG", false);
  Look localised = Open(u"DONEDLG");
  EXPECT_EQ(localised.window, plain.window);
  EXPECT_EQ(localised.rects, plain.rects);
  EXPECT_EQ(localised.texts, plain.texts);
  EXPECT_EQ(localised.caption, u"Norvex setup");
}

TEST_F(DialogLocalisation, ControlTextsAndTheCaptionComeFromTheLanguageFile) {
  ASSERT_TRUE(UseLanguage(
      u":DIALOG DONEDLG\r\n"
      u"CAPTION \"Installation abgeschlossen\"\r\n"
      u"IDC_THANKS \"Vielen Dank!\"\r\n"
      u"IDC_VIEWHELP \"&Hilfe lesen\"\r\n"
      u"IDC_INSTFOLDERPATH \"not a key of the table\"\r\n"
      u":DIALOG SETUPDLG\r\n"
      u"IDC_ASSOCWITH \"another dialog's\"\r\n"));
  Look plain = Open(u"DONEDLG", false);
  Look look = Open(u"DONEDLG");
  EXPECT_EQ(look.caption, u"Installation abgeschlossen");
  EXPECT_EQ(look.texts[5109], u"Vielen Dank!");
  EXPECT_EQ(look.texts[5105], u"&Hilfe lesen");
  EXPECT_EQ(look.texts[5102], plain.texts[5102]);  // the folder field has no key
  EXPECT_EQ(look.texts[5101], plain.texts[5101]);  // no entry: the template's text
  EXPECT_EQ(look.window, plain.window);            // no SIZE: no change of size
}

// Worked example for a SIZE of 120*100. The client widens from 390 to 468. The window grows by 78,
// from 396 to 474 pixels wide, so it spans 403 to 877 around x 640. OK stood 305 pixels into the
// client, which starts 3 pixels in from the window's left at 442. Now it stands 366 pixels from
// the new client's left at 406, giving 772 to 862.
TEST_F(DialogLocalisation, SizeWidensACentredDialogAndEveryControlHorizontally) {
  ASSERT_TRUE(UseLanguage(u":DIALOG DONEDLG\r\nSIZE 120*100\r\n"));
  Look plain = Open(u"DONEDLG", false);
  Look look = Open(u"DONEDLG");
  EXPECT_EQ(look.client, (Corners{0, 0, 468, 206}));       // 390 * 1.2, the height kept
  EXPECT_EQ(look.window, (Corners{403, 396, 877, 627}));   // still centred on x 640
  EXPECT_EQ(plain.rects[1], (Corners{750, 592, 825, 613}));
  EXPECT_EQ(look.rects[1], (Corners{772, 592, 862, 613}));  // at 366 (305 * 1.2), 90 wide
  for (const auto& [id, r] : look.rects) {
    const Corners& before = plain.rects[id];
    EXPECT_EQ(r[1], before[1]) << id;                       // no control moves vertically
    EXPECT_EQ(r[3] - r[1], before[3] - before[1]) << id;    // or changes its height
    // Widths scale by integer division: a 75-pixel-wide control becomes 75 * 120 / 100 = 90.
    EXPECT_EQ(r[2] - r[0], (before[2] - before[0]) * 120 / 100) << id;
  }
}

TEST_F(DialogLocalisation, ADialogThatIsNotCentredKeepsItsTopLeftCorner) {
  ASSERT_TRUE(UseLanguage(u":DIALOG PROBEDLG\r\nSIZE 150*120\r\n"));
  Look look = Open(u"PROBEDLG");
  // The window keeps its top-left corner at 12, 8 and grows only to the right and down.
  EXPECT_EQ(look.window, (Corners{12, 8, 12 + 450 + 6, 8 + 180 + 25}));
  EXPECT_EQ(look.rects[304][0], 15 + 16);  // 11 pixels into the client area, now 16
}

TEST_F(DialogLocalisation, AnEnlargedDialogNeverLeavesTheScreensTopOrLeft) {
  // At 400 by 600 percent the client becomes 1560 by 1236 (390 * 4, 206 * 6), and the window is
  // held at the screen's top-left corner.
  ASSERT_TRUE(UseLanguage(u":DIALOG DONEDLG\r\nSIZE 400*600\r\n"));
  Look look = Open(u"DONEDLG");
  EXPECT_EQ(look.window[0], 0);
  EXPECT_EQ(look.window[1], 0);
  EXPECT_EQ(look.client, (Corners{0, 0, 1560, 1236}));
}

TEST_F(DialogLocalisation, SizeValuesThatChangeNothing) {
  Look plain = Open(u"DONEDLG", false);
  // Values that must leave the layout as it was: an equal scale, a missing or non-positive part, a
  // leading non-digit, an empty second part, and a leading space.
  for (const char16_t* value : {u"100*100", u"120", u"0*120", u"-5*120", u"120*-5", u"x120*100", u"120*", u" 120*100"}) {
    // The process state is reset for each value, so each loaded language file stands alone. The
    // resource instances are then pointed back at the executable.
    ResetProcessState();
    Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
    ASSERT_TRUE(UseLanguage(u":DIALOG DONEDLG\r\nCAPTION X\r\nSIZE \"" + std::u16string(value) + u"\"\r\n"));
    Look look = Open(u"DONEDLG");
    EXPECT_EQ(look.window, plain.window) << Utf8(value);
    EXPECT_EQ(look.rects, plain.rects) << Utf8(value);
  }
}

// Each number is read from its leading digits, and anything after the second number is ignored.
// GetDialogScale returns true only when a scale would change something. It still fills sx and sy
// for 100*100 and 0*100.
TEST_F(DialogLocalisation, ReadingTheScale) {
  struct Case {
    const char16_t* value;
    bool applies;
    int sx, sy;
  } cases[] = {
      {u"120*100", true, 120, 100},   {u"100*130", true, 100, 130}, {u"110*110 wide", true, 110, 110},
      {u"120*100*7", true, 120, 100}, {u"100*100", false, 100, 100}, {u"0*100", false, 0, 100},
      {u"4294967416*100", true, 120, 100},  // digits beyond 32 bits wrap, as a 32-bit integer
  };
  for (const auto& c : cases) {
    Language().Clear();
    ASSERT_TRUE(UseLanguage(u":DIALOG X\r\nSIZE " + std::u16string(c.value) + u"\r\n"));
    int sx = -1, sy = -1;
    EXPECT_EQ(GetDialogScale(u"X", sx, sy), c.applies) << Utf8(c.value);
    EXPECT_EQ(sx, c.sx) << Utf8(c.value);
    EXPECT_EQ(sy, c.sy) << Utf8(c.value);
  }
  int sx = 0, sy = 0;
  // With no entry the function returns false; the outputs were preset to 0 here.
  EXPECT_FALSE(GetDialogScale(u"Y", sx, sy));  // no entry
  WChar text[8];
  EXPECT_TRUE(GetDialogText(u"X", u"SIZE", text, 8));
  // A buffer of 8 takes 7 characters plus the terminator, so only the first 7 digits come back.
  EXPECT_EQ(Text(text), u"4294967");  // cut to the buffer
}

// The largest percentages still yield a window pinned to the screen's left and a client wider than
// the original.
TEST_F(DialogLocalisation, AbsurdPercentagesAreHeldToWhatAWindowCanBe) {
  ASSERT_TRUE(UseLanguage(u":DIALOG DONEDLG\r\nSIZE 2147483647*2147483647\r\n"));
  Look look = Open(u"DONEDLG");
  EXPECT_EQ(look.window[0], 0);
  EXPECT_GT(look.client[2], 390);
}

TEST_F(DialogLocalisation, DropDownCombosScaleTheirListWithThem) {
  ASSERT_TRUE(UseLanguage(u":DIALOG PROBEDLG\r\nSIZE 100*150\r\n"));
  Look plain = Open(u"PROBEDLG", false);
  Look look = Open(u"PROBEDLG");
  EXPECT_EQ(plain.listHeights[301], 67);
  // A drop-down combo: 20 * 1.5 + 67 * 1.5 asked for; the field keeps its height.
  EXPECT_EQ(look.rects[301][3] - look.rects[301][1], 20);
  // The drop-down field keeps its 20-pixel height, while its list height is derived from the
  // scaled total asked for.
  EXPECT_EQ(look.listHeights[301], 30 + 100 - 20);
  EXPECT_EQ(look.listHeights[302], 30 + 99 - 20 - 1);
  // A simple combo is scaled as any other control.
  EXPECT_EQ(look.rects[303][3] - look.rects[303][1], 135);
}

// With keepFrame, the window rectangle and caption stay as in the template, while the controls
// still scale inside it. OK is 90 wide at 366 pixels into a client that starts at 445.
TEST_F(DialogLocalisation, APageKeepsItsFrameAndCaptionButItsControlsScale) {
  ASSERT_TRUE(UseLanguage(u":DIALOG DONEDLG\r\nSIZE 120*100\r\nCAPTION Page\r\n"));
  Look plain = Open(u"DONEDLG", false);
  Look look = Open(u"DONEDLG", true, true);
  EXPECT_EQ(look.window, plain.window);
  EXPECT_EQ(look.caption, u"Norvex setup");
  EXPECT_EQ(look.rects[1][2] - look.rects[1][0], 90);
  EXPECT_EQ(look.rects[1][0], 445 + 366);
}

TEST_F(DialogLocalisation, AMirroredDialogKeepsItsControlsOnTheirSide) {
  ASSERT_TRUE(UseLanguage(u":DIALOG MIRROREDDLG\r\nSIZE 150*100\r\n"));
  Look look = Open(u"MIRROREDDLG");
  int32_t clientRight = look.window[2] - 3;
  // The label stood 11 pixels from the right edge: now 16, still at the right.
  EXPECT_EQ(look.rects[304][2], clientRight - 16);
  EXPECT_EQ(look.rects[304][2] - look.rects[304][0], 112);  // 75 * 1.5
}

// ApplyRtlStyle does nothing in a left-to-right language. Applying it twice in a right-to-left
// language adds the layout bit just once and leaves the other bits alone.
TEST_F(DialogLocalisation, TheRightToLeftStyle) {
  Show(u"DONEDLG", Procedure, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    uint32_t before = sim::FindWindow(d)->exStyle;
    ApplyRtlStyle(d);
    EXPECT_EQ(sim::FindWindow(d)->exStyle, before);  // the language reads left to right
    Language().SetRightToLeft();
    ApplyRtlStyle(d);
    ApplyRtlStyle(d);
    EXPECT_EQ(sim::FindWindow(d)->exStyle, before | win::kWsExLayoutRtl);
    user.PressEscape();
  });
}
