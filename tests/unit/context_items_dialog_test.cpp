// "SETUPCONTEXTITEMS": the context-menu items as stored for the shell extension, in submenu mode
// and, on Windows 11 without a cascaded menu, with the top-level items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/settings_dialog.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "support/dialog_process.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
// Pairs the registry value name that stores an item's on/off state with the id of its check box.
// The same name can appear in two tables, such as "Extr" in kSubmenuOnly and kTop, because the
// tables are stored under different keys.
struct Item {
  const char16_t* name;
  int id;
};
// Submenu items: shown in submenu mode and on Windows 11 with a cascaded menu, hidden on Windows
// 11 without one. With nothing stored, every one is ticked except Test and Convert.
const std::vector<Item> kSubmenuOnly = {
    {u"ExtrTo", IDC_CONTEXTEXTRACTTO}, {u"ExtrHere", IDC_CONTEXTEXTRACTHERE}, {u"Extr", IDC_CONTEXTEXTRACT},
    {u"ExtrSep", IDC_CONTEXTEXTRACTSEPARATE}, {u"OpenSFX", IDC_CONTEXTOPENSFX}, {u"OpenArc", IDC_CONTEXTOPENARC},
    {u"AddTo", IDC_CONTEXTADD}, {u"AddArc", IDC_CONTEXTADDARC}, {u"EmailArc", IDC_CONTEXTEMAILARC},
    {u"EmailOpt", IDC_CONTEXTEMAILARCOPT}, {u"Test", IDC_CONTEXTTEST}, {u"Convert", IDC_CONTEXTCONVERT}};
// Items that stay visible in every mode these tests use. All default to ticked and are stored
// under kItems.
const std::vector<Item> kOthers = {{u"NewNVX", IDC_CONTEXTNEWNVX},   {u"NewZIP", IDC_CONTEXTNEWZIP},
                                   {u"SFXLocal", IDC_CONTEXTSFXLOCAL}, {u"SFXNetwork", IDC_CONTEXTSFXNETWORK},
                                   {u"SFXOther", IDC_CONTEXTSFXOTHER}, {u"DragAdd", IDC_CONTEXTDRAGADD},
                                   {u"DragExtr", IDC_CONTEXTDRAGEXTRACT}};
// Top-level items: shown only on Windows 11 without a cascaded menu, and stored under kTopItems
// only. From the tests, Extr, ExtrTo and ExtrHere form one group, ExtrSep stands alone, and AddArc
// and AddTo form another.
const std::vector<Item> kTop = {{u"Extr", IDC_CONTEXTTOPEXTRACT},        {u"ExtrTo", IDC_CONTEXTTOPEXTRACTTO},
                                {u"ExtrHere", IDC_CONTEXTTOPEXTRACTHERE}, {u"ExtrSep", IDC_CONTEXTTOPEXTRACTSEPARATE},
                                {u"AddArc", IDC_CONTEXTTOPADDARC},        {u"AddTo", IDC_CONTEXTTOPADD}};

// kItems holds the submenu and other items plus the AlwaysArc mask string. kTopItems holds only
// the top-level items and is not created while they are hidden.
const std::u16string kItems = Settings(u"Setup\\MenuItems");
const std::u16string kTopItems = Settings(u"Setup\\TopMenuItems");

// Sets both the simulated OS build and the WMI-reported system name. The tests that call this
// expect the Windows 11 layout of the dialog.
void BecomeWindows11() {
  sim::machine().os.build = 22631;
  sim::machine().os.wmiNames = {u"Microsoft Windows 11 Pro|C:\\WINDOWS|\\Device\\Harddisk0\\Partition1"};
}

class ContextItemsDialog : public DialogProcess {
 protected:
  // cascaded: the state of the settings dialog's cascaded-menu box.
  static intptr_t ShowItems(bool cascaded, sim::DialogScript script) {
    // The cascaded flag reaches the dialog as 1 or 0. The result is what the dialog ended with: 1
    // on OK and 0 on cancel in these tests.
    return Show(u"SETUPCONTEXTITEMS", ContextItemsDialogProc, std::move(script), cascaded ? 1 : 0);
  }
  // Any nonzero check state counts as ticked.
  static bool Ticked(void* d, int id) { return sim::DialogControl(d, id)->check != 0; }
  static bool Visible(void* d, int id) { return sim::DialogControl(d, id)->Visible(); }
  // Returns nullopt when the value is absent, so comparing it with 0u or 1u also checks that a
  // value was written at all.
  static std::optional<uint32_t> Stored(const std::u16string& key, const char16_t* name) {
    return sim::GetRegistryDword(key, name);
  }
};
}  // namespace

// With an empty registry: the submenu and other items are offered, the top items are hidden, and
// OK writes every shown default, including the "*.iso" mask.
TEST_F(ContextItemsDialog, WithNothingStoredEveryItemButTestAndConvertIsOffered) {
  EXPECT_EQ(ShowItems(false, [](sim::DialogUser& user) {
              void* d = user.Dialog();
              for (const Item& item : kSubmenuOnly) {
                EXPECT_TRUE(Visible(d, item.id)) << sim::Utf8(item.name);
                // Test and Convert are the two submenu items that default to off.
                bool off = std::u16string(item.name) == u"Test" || std::u16string(item.name) == u"Convert";
                EXPECT_EQ(Ticked(d, item.id), !off) << sim::Utf8(item.name);
              }
              for (const Item& item : kOthers) {
                EXPECT_TRUE(Visible(d, item.id));
                EXPECT_TRUE(Ticked(d, item.id));
              }
              for (const Item& item : kTop) EXPECT_FALSE(Visible(d, item.id)) << sim::Utf8(item.name);
              EXPECT_EQ(sim::DialogControl(d, IDC_CONTEXTALWAYSARC)->text, u"*.iso");
              // Enter acts as OK, which is why the dialog's result is 1.
              user.PressEnter();
            }),
            1);
  for (const Item& item : kSubmenuOnly) {
    bool off = std::u16string(item.name) == u"Test" || std::u16string(item.name) == u"Convert";
    EXPECT_EQ(Stored(kItems, item.name), off ? 0u : 1u) << sim::Utf8(item.name);
  }
  for (const Item& item : kOthers) EXPECT_EQ(Stored(kItems, item.name), 1u);
  EXPECT_EQ(sim::GetRegistryString(kItems, u"AlwaysArc"), u"*.iso");
  // The top key is never created while its items are hidden, even when the user presses OK.
  EXPECT_FALSE(sim::RegistryKeyExists(kTopItems));
}

// With a cascaded menu, Windows 11 gets the same submenu layout as older systems.
TEST_F(ContextItemsDialog, OnWindows11WithACascadedMenuTheSubmenuItemsAreOffered) {
  BecomeWindows11();
  ShowItems(true, [](sim::DialogUser& user) {
    for (const Item& item : kTop) EXPECT_FALSE(Visible(user.Dialog(), item.id));
    for (const Item& item : kSubmenuOnly) EXPECT_TRUE(Visible(user.Dialog(), item.id));
    user.PressEnter();
  });
  EXPECT_FALSE(sim::RegistryKeyExists(kTopItems));
  EXPECT_EQ(Stored(kItems, u"ExtrTo"), 1u);
}

// On Windows 11 without a cascaded menu, the top items take the submenu items' place. Ticking
// AddTo unticks AddArc, its group's default, so the store ends with AddArc 0 and AddTo 1.
TEST_F(ContextItemsDialog, OnWindows11WithoutACascadedMenuTheTopItemsTakeTheSubmenuItemsPlace) {
  BecomeWindows11();
  // Values of hidden submenu items must survive OK as they were, whether 1 (Test) or 0 (ExtrTo).
  sim::PutRegistryValue(kItems, u"Test", sim::DwordValue(1));  // hidden now, yet kept
  sim::PutRegistryValue(kItems, u"ExtrTo", sim::DwordValue(0));
  ShowItems(false, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    for (const Item& item : kSubmenuOnly) EXPECT_FALSE(Visible(d, item.id)) << sim::Utf8(item.name);
    for (const Item& item : kOthers) EXPECT_TRUE(Visible(d, item.id)) << sim::Utf8(item.name);
    for (const Item& item : kTop) EXPECT_TRUE(Visible(d, item.id)) << sim::Utf8(item.name);
    // Nothing stored: the first item of each group that defaults to on.
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPEXTRACT));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACTTO));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACTHERE));
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPEXTRACTSEPARATE));
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPADDARC));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPADD));
    // AddTo is a top item and NewZIP is one of the others. Each click flips a default: AddTo from
    // off to on, NewZIP from on to off.
    user.Click(IDC_CONTEXTTOPADD);
    user.Click(IDC_CONTEXTNEWZIP);
    user.PressEnter();
  });
  EXPECT_EQ(Stored(kTopItems, u"Extr"), 1u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrTo"), 0u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrHere"), 0u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrSep"), 1u);
  EXPECT_EQ(Stored(kTopItems, u"AddArc"), 0u) << "ticking another item of its group unticked it";
  EXPECT_EQ(Stored(kTopItems, u"AddTo"), 1u);
  EXPECT_EQ(Stored(kItems, u"Test"), 1u);
  EXPECT_EQ(Stored(kItems, u"ExtrTo"), 0u);
  // Convert had nothing stored, yet OK writes its default of 0 even while it is hidden.
  EXPECT_EQ(Stored(kItems, u"Convert"), 0u);
  EXPECT_EQ(Stored(kItems, u"NewZIP"), 0u);
  EXPECT_EQ(Stored(kItems, u"NewNVX"), 1u);
}

// Stored states can break the one-per-group rule. With ExtrTo and ExtrHere both stored as 1, only
// ExtrTo, the first that is on, is shown ticked.
TEST_F(ContextItemsDialog, OnlyTheFirstItemOnInAGroupIsOfferedTicked) {
  BecomeWindows11();
  sim::PutRegistryValue(kTopItems, u"Extr", sim::DwordValue(0));
  sim::PutRegistryValue(kTopItems, u"ExtrTo", sim::DwordValue(1));
  sim::PutRegistryValue(kTopItems, u"ExtrHere", sim::DwordValue(1));
  sim::PutRegistryValue(kTopItems, u"AddArc", sim::DwordValue(0));
  sim::PutRegistryValue(kTopItems, u"AddTo", sim::DwordValue(1));
  ShowItems(false, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACT));
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPEXTRACTTO));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACTHERE));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPADDARC));
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPADD));
    user.PressEnter();
  });
  // What is offered is what is stored on OK: the group holds one item again.
  EXPECT_EQ(Stored(kTopItems, u"ExtrTo"), 1u);
  // ExtrHere was stored as 1 and shown unticked, so OK rewrites it as 0.
  EXPECT_EQ(Stored(kTopItems, u"ExtrHere"), 0u);
  EXPECT_EQ(Stored(kTopItems, u"AddTo"), 1u);
}

// Trace of the clicks: ExtrTo takes the group from Extr; ExtrHere then takes it from ExtrTo;
// clicking ExtrHere again leaves the group empty; ExtrTo is ticked again; ExtrSep goes off. A
// second OK with no changes keeps all of this, and AddArc keeps its default.
TEST_F(ContextItemsDialog, ATopItemTickedIsStoredAsShownAndStaysOverTheNextOk) {
  BecomeWindows11();
  ShowItems(false, [](sim::DialogUser& user) {
    void* d = user.Dialog();
    user.Click(IDC_CONTEXTTOPEXTRACTTO);  // the second item of a group whose first is ticked
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPEXTRACTTO));
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACT)) << "one item of a group";
    user.Click(IDC_CONTEXTTOPEXTRACTHERE);
    user.Click(IDC_CONTEXTTOPEXTRACTHERE);  // ticked and unticked again: the group may be empty
    EXPECT_FALSE(Ticked(d, IDC_CONTEXTTOPEXTRACTTO));
    user.Click(IDC_CONTEXTTOPEXTRACTTO);
    user.Click(IDC_CONTEXTTOPEXTRACTSEPARATE);  // alone in its group: unticked, nothing else
    EXPECT_TRUE(Ticked(d, IDC_CONTEXTTOPADDARC));
    user.PressEnter();
  });
  EXPECT_EQ(Stored(kTopItems, u"Extr"), 0u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrTo"), 1u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrSep"), 0u);
  ShowItems(false, [](sim::DialogUser& user) {
    EXPECT_TRUE(Ticked(user.Dialog(), IDC_CONTEXTTOPEXTRACTTO));
    user.PressEnter();  // untouched
  });
  EXPECT_EQ(Stored(kTopItems, u"Extr"), 0u);
  EXPECT_EQ(Stored(kTopItems, u"ExtrTo"), 1u);
  EXPECT_EQ(Stored(kTopItems, u"AddArc"), 1u);
}

// The typed mask is stored verbatim. A value written straight to the registry is what the next
// opening shows, and Escape leaves that value alone.
TEST_F(ContextItemsDialog, TheMasksAreStoredAsTyped) {
  ShowItems(true, [](sim::DialogUser& user) {
    EXPECT_TRUE(user.Type(IDC_CONTEXTALWAYSARC, u"*.iso;*.img;*.vhd"));
    user.Click(win::kIdOk);
  });
  EXPECT_EQ(sim::GetRegistryString(kItems, u"AlwaysArc"), u"*.iso;*.img;*.vhd");
  sim::PutRegistryValue(kItems, u"AlwaysArc", sim::StringValue(u"*.dmg"));
  ShowItems(true, [](sim::DialogUser& user) {
    EXPECT_EQ(sim::DialogControl(user.Dialog(), IDC_CONTEXTALWAYSARC)->text, u"*.dmg");
    user.PressEscape();
  });
}

// Runs first in the default mode, then as Windows 11. The snapshot is taken after the mode change,
// so only the dialog's writes count. Each of the three ways to cancel must return 0 and leave no
// registry difference.
TEST_F(ContextItemsDialog, CancelAfterChangesWritesNothing) {
  for (bool windows11 : {false, true}) {
    if (windows11) BecomeWindows11();
    auto before = sim::SnapshotRegistry();
    // The unary plus turns each captureless lambda into a plain function pointer, so the
    // initializer list has one element type.
    for (auto cancel : {+[](sim::DialogUser& u) { u.PressEscape(); }, +[](sim::DialogUser& u) { u.CloseBox(); },
                        +[](sim::DialogUser& u) { u.Click(win::kIdCancel); }}) {
      EXPECT_EQ(ShowItems(false, [cancel](sim::DialogUser& user) {
                  user.Click(IDC_CONTEXTNEWNVX);
                  user.Click(IDC_CONTEXTDRAGADD);
                  user.Type(IDC_CONTEXTALWAYSARC, u"*.img");
                  cancel(user);
                }),
                0);
    }
    EXPECT_EQ(RegistryChanges(before), "");
  }
}

// F1 is handled without ending the dialog. A command for a check box makes the procedure return
// false, which leaves it to the default dialog handling.
TEST_F(ContextItemsDialog, F1IsConsumedAndOtherCommandsAreLeftToTheSystem) {
  ShowItems(true, [](sim::DialogUser& user) {
    user.PressF1();
    EXPECT_FALSE(user.Ended());
    EXPECT_FALSE(ContextItemsDialogProc(user.Dialog(), win::kWmCommand, IDC_CONTEXTTEST, 0));
    user.PressEscape();
  });
}

// Control id 127 is the id the test looks up as IDC_CONTEXTALWAYSARC. The template gives that
// field its own extended style up front.
TEST_F(ContextItemsDialog, InARightToLeftLanguageTheMasksStillReadLeftToRight) {
  // A template whose masks field reads right to left from the start, as a translator might make it.
  AddTestDialog(
      "RTLITEMS DIALOGEX 0, 0, 200, 60\n"
      "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
      "FONT 8, \"MS Shell Dlg\"\n"
      "BEGIN\n"
      "  EDITTEXT 127, 7, 7, 180, 14, ES_AUTOHSCROLL, 0x2200\n"
      "  DEFPUSHBUTTON \"OK\", 1, 7, 30, 50, 14\n"
      "END\n",
      u"RTLITEMS");
  // The left-to-right pass must come first, because nothing here turns the right-to-left language
  // off again.
  for (bool rtl : {false, true}) {
    if (rtl) Language().SetRightToLeft();
    Show(u"RTLITEMS", ContextItemsDialogProc, [rtl](sim::DialogUser& user) {
      uint32_t ex = sim::DialogControl(user.Dialog(), IDC_CONTEXTALWAYSARC)->exStyle;
      // In a left-to-right language the field's right-to-left reading bit from the template is
      // left as it is. In a right-to-left language the bit is cleared.
      EXPECT_EQ(ex & win::kWsExRtlReading, rtl ? 0u : win::kWsExRtlReading);
      // Nor is the field mirrored with its dialog, which would turn "*.iso" into "iso*.".
      EXPECT_EQ(ex & win::kWsExLayoutRtl, 0u);
      EXPECT_EQ(sim::FindWindow(user.Dialog())->exStyle & win::kWsExLayoutRtl, rtl ? win::kWsExLayoutRtl : 0u);
      // Clearing the reading bit leaves the field's other extended bits, such as the client edge,
      // in place.
      EXPECT_EQ(ex & win::kWsExClientEdge, win::kWsExClientEdge);
      user.PressEscape();
    }, 1);
  }
}
