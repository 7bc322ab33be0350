// "SETUPDLG": the integration choices as check boxes, the "/init" preset over them, and what
// confirming or cancelling leaves behind.
#include "integration/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/entry.h"
#include "common/strings.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "runtime/system_libraries.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "support/integration_machine.h"
#include "support/settings_file_bytes.h"
#include "support/text.h"

namespace {
// The uninstall entry's key; UninstallEntryWritten only checks that this key exists under
// Software32, not what values it holds.
const std::u16string kUninstallKey = u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";

// Sets the simulated build and WMI name so the dialog treats the machine as Windows 11. Tests that
// skip this call run on the default machine, and the Windows 10 tests rely on that.
void BecomeWindows11() {
  sim::machine().os.build = 22631;
  sim::machine().os.wmiNames = {u"Microsoft Windows 11 Pro|C:\\WINDOWS|\\Device\\Harddisk0\\Partition1"};
}

// Every association row and every flag is on, so a preset's effect shows as zeros where it turns
// something off and as untouched ones everywhere else.
IntegrationOptions AllOn() {
  IntegrationOptions o;
  for (bool& a : o.Associate) a = true;
  o.Desktop = o.StartMenu = o.Programs = o.ShellExt = o.CascadedMenu = o.MenuIcons = o.LegacyMenu = true;
  return o;
}

// Renders options as the compact text that the preset table compares against. For example, AllOn()
// gives eighteen '1' characters followed by seven " 1" pairs.
std::string Describe(const IntegrationOptions& o) {
  std::string s;
  for (bool a : o.Associate) s += a ? '1' : '0';
  for (bool f : {o.Desktop, o.StartMenu, o.Programs, o.ShellExt, o.CascadedMenu, o.MenuIcons, o.LegacyMenu})
    s += f ? " 1" : " 0";
  return s;  // 18 association digits, then D M P S C I L
}

// Takes the options by value so each case starts from its own copy. ApplyPresetOptions edits that
// copy in place, and only the fields the text reaches change.
IntegrationOptions Preset(const std::u16string& text, IntegrationOptions options) {
  ApplyPresetOptions(text.c_str(), options);
  return options;
}

// The helpers read the dialog's live controls through the simulator and the stored choices through
// the settings key. Each test can then check what the user saw and what was kept as two separate
// things.
class SettingsDialog : public IntegrationMachine {
 protected:
  void SetUp() override {
    IntegrationMachine::SetUp();
    LoadSystemLibrary(u"riched20.dll");
  }
  // Registers the script for the next SETUPDLG run, then runs the dialog. The value returned is
  // the dialog's result: 0 after Escape and 1 after OK in the tests below.
  static intptr_t ShowSettings(sim::DialogScript script) {
    sim::OnDialog(u"SETUPDLG", std::move(script));
    return RunSettingsDialog();
  }
  // Any nonzero check state counts as ticked.
  static bool Ticked(void* dialog, int id) { return sim::DialogControl(dialog, id)->check != 0; }
  static bool Enabled(void* dialog, int id) { return sim::DialogControl(dialog, id)->Enabled(); }
  // Returns an empty optional when the value is absent, which lets tests tell "never written"
  // apart from a stored 0.
  static std::optional<uint32_t> Setting(std::u16string_view key, std::u16string_view name) {
    return sim::GetRegistryDword(Settings(key), name);
  }
  static bool UninstallEntryWritten() { return sim::RegistryKeyExists(Software32(kUninstallKey)); }
};
}  // namespace

// Each case starts from none or from AllOn(), so a letter that does nothing shows as an unchanged
// row. For example, u"A0100C1S1" applied to AllOn() turns rows 0 to 3 into 0100 and leaves rows 4
// to 17 at 1. S1 and C1 leave flags that were already on still on.
TEST(PresetOptions, LettersAndValues) {
  const IntegrationOptions none;
  struct Case {
    const char16_t* preset;
    IntegrationOptions from;
    const char* expected;  // 18 association digits, then Desktop StartMenu Programs ShellExt Cascaded Icons Legacy
  } cases[] = {
      {u"A0100C1S1", none, "010000000000000000 0 0 0 1 1 0 0"},
      {u"A0100C1S1", AllOn(), "010011111111111111 1 1 1 1 1 1 1"},
      {u"a1d1", none, "100000000000000000 1 0 0 0 0 0 0"},
      {u"D", none, "000000000000000000 0 0 0 0 0 0 0"},
      {u"X1D1", none, "000000000000000000 1 0 0 0 0 0 0"},
      {u"m1p1i1", none, "000000000000000000 0 1 1 0 0 1 0"},
      // Any value other than "1" is off; LegacyMenu has no letter.
      {u"S0C2D", AllOn(), "111111111111111111 1 1 1 0 0 1 1"},
      {u"L0", AllOn(), "111111111111111111 1 1 1 1 1 1 1"},
      {u"", AllOn(), "111111111111111111 1 1 1 1 1 1 1"},
      // Twenty digits at most; the 19th and 20th change nothing; the walk goes on behind them.
      {u"A11111111111111111100D1", none, "111111111111111111 1 0 0 0 0 0 0"},
      // A 21st digit starts a pair of its own: with 25 digits "D1" is read as "1D" and "1".
      {u"A1111111111111111110000000D1", none, "111111111111111111 0 0 0 0 0 0 0"},
      {u"A111111111111111111000000D1", none, "111111111111111111 1 0 0 0 0 0 0"},
      // A short run touches only its own rows.
      {u"A01S1", AllOn(), "011111111111111111 1 1 1 1 1 1 1"},
      {u"AS1", none, "000000000000000000 0 0 0 1 0 0 0"},
  };
  // The two long-run cases differ by a single zero. With 24 digits after A, D1 still turns Desktop
  // on; with 25 digits, Desktop stays off. So the count of digits past the twentieth decides where
  // the next letter falls.
  for (const Case& c : cases) EXPECT_EQ(Describe(Preset(c.preset, c.from)), c.expected) << Utf8(c.preset);
}

TEST_F(SettingsDialog, ItShowsTheLoadedOptionsWithThePresetOverThem) {
  // The preset is laid over the loaded settings. Its S1 overrides the stored ShellExt=0, so that
  // box shows ticked. A0100 reaches only rows 0 to 3, so .7z keeps its stored off.
  CopyText(CurrentRun().PresetOptions, u"A0100C1S1d1", kPresetCapacity);
  sim::PutRegistryValue(Settings(u"Setup\\.7z"), u"Set", sim::DwordValue(0));
  sim::PutRegistryValue(Settings(u"Setup"), u"ShellExt", sim::DwordValue(0));
  // Escape cancels, so the dialog returns 0.
  EXPECT_EQ(ShowSettings([](sim::DialogUser& user) {
              void* d = user.Dialog();
              EXPECT_FALSE(Ticked(d, IDC_ASSOCNVX));
              EXPECT_TRUE(Ticked(d, IDC_ASSOCZIP));
              EXPECT_FALSE(Ticked(d, IDC_ASSOCCAB));
              EXPECT_FALSE(Ticked(d, IDC_ASSOCARJ));
              EXPECT_TRUE(Ticked(d, IDC_ASSOCLZ));   // row 4, as loaded
              EXPECT_FALSE(Ticked(d, IDC_ASSOC7Z));  // row 6, stored off
              EXPECT_FALSE(Ticked(d, IDC_ASSOCJAR)); // nobody owns .jar
              EXPECT_TRUE(Ticked(d, IDC_ASSOC001));
              EXPECT_TRUE(Ticked(d, IDC_SHELLCASCADED));
              EXPECT_TRUE(Ticked(d, IDC_SHELLEXT));
              EXPECT_TRUE(Ticked(d, IDC_LINKDESKTOP));
              EXPECT_FALSE(Ticked(d, IDC_LINKSTARTMENU));
              EXPECT_TRUE(Ticked(d, IDC_LINKPROGRAMS));
              EXPECT_TRUE(Ticked(d, IDC_SHELLICONS));
              user.PressEscape();
            }),
            0);
}

TEST_F(SettingsDialog, ItCarriesTheIconTheHelpTextOnTheFaceColourAndComesToTheFront) {
  // Only pointer identity matters here: the dialog must give this same value to its window as the
  // big icon.
  Process().AppIcon = reinterpret_cast<void*>(0x1C0);
  ShowSettings([](sim::DialogUser& user) {
    void* d = user.Dialog();
    EXPECT_EQ(sim::FindWindow(d)->bigIcon, Process().AppIcon);
    // The help text is built from six strings: three leading spaces, then IDS_INSTHELP1 to
    // IDS_INSTHELP5 each after one space, then CR LF and four spaces before IDS_INSTHELP6. The
    // loop relies on those ids being consecutive.
    std::u16string expected = u"   ";
    for (uint32_t id = IDS_INSTHELP1; id <= IDS_INSTHELP5; ++id) expected += u" " + std::u16string(GetString(id));
    expected += u"\r\n    " + std::u16string(GetString(IDS_INSTHELP6));
    EXPECT_EQ(sim::DialogControl(d, IDC_SETUPHELPTEXT)->text, expected);
    // The separators add only 14 characters (3 + 5 + 2 + 4). This check therefore fails if the
    // looked-up strings came back empty and the comparison above matched without them.
    EXPECT_GT(expected.size(), 40u);
    // The help control's background must equal the system button-face colour.
    EXPECT_EQ(sim::DialogControl(d, IDC_SETUPHELPTEXT)->background, platform::SystemColor(win::kColorBtnFace));
    user.PressEscape();
  });
  EXPECT_GE(sim::CountCalls("SetForegroundWindow"), 1u);
}

TEST_F(SettingsDialog, TheToggleButtonTicksAllWhenOneIsUntickedAndUnticksAllOtherwise) {
  ShowSettings([](sim::DialogUser& user) {
    void* d = user.Dialog();
    // Fresh machine: every box but .jar is ticked.
    ASSERT_FALSE(Ticked(d, IDC_ASSOCJAR));
    // On a fresh machine only .jar starts unticked, so the first click ticks every row and the
    // second unticks them all. After ticking only ZST, some boxes are still unticked, so the next
    // click ticks all again.
    user.Click(IDC_ASSOCALL);
    // The loop relies on the association box ids running without gaps from IDC_ASSOCNVX to
    // IDC_ASSOC001.
    for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id) EXPECT_TRUE(Ticked(d, id)) << id;
    user.Click(IDC_ASSOCALL);
    for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id) EXPECT_FALSE(Ticked(d, id)) << id;
    user.Click(IDC_ASSOCZST);  // one ticked among unticked ones: still "tick all"
    user.Click(IDC_ASSOCALL);
    for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id) EXPECT_TRUE(Ticked(d, id)) << id;
    // Nothing else moves.
    EXPECT_FALSE(Ticked(d, IDC_LINKDESKTOP));
    // The toggle touches only the association rows. Desktop keeps its fresh default of off and
    // Programs its default of on.
    EXPECT_TRUE(Ticked(d, IDC_LINKPROGRAMS));
    user.PressEscape();
  });
}

TEST_F(SettingsDialog, OnWindows10TheShellBoxesFollowTheShellBoxAndTheLegacyMenuStaysOff) {
  ShowSettings([](sim::DialogUser& user) {
    void* d = user.Dialog();
    ASSERT_TRUE(Ticked(d, IDC_SHELLEXT));
    EXPECT_TRUE(Enabled(d, IDC_SHELLCASCADED));
    EXPECT_TRUE(Enabled(d, IDC_SHELLICONS));
    // Without BecomeWindows11 the machine reports Windows 10. There the legacy-menu box stays
    // disabled whatever state the shell box is in.
    EXPECT_FALSE(Enabled(d, IDC_SHELLLEGACYMENU));
    user.Click(IDC_SHELLEXT);
    EXPECT_FALSE(Enabled(d, IDC_SHELLCASCADED));
    EXPECT_FALSE(Enabled(d, IDC_SHELLICONS));
    EXPECT_FALSE(Enabled(d, IDC_SHELLLEGACYMENU));
    EXPECT_TRUE(Ticked(d, IDC_SHELLICONS));  // disabled, not cleared
    user.Click(IDC_SHELLEXT);
    EXPECT_TRUE(Enabled(d, IDC_SHELLCASCADED));
    EXPECT_TRUE(Enabled(d, IDC_SHELLICONS));
    EXPECT_FALSE(Enabled(d, IDC_SHELLLEGACYMENU));
    user.PressEscape();
  });
}

TEST_F(SettingsDialog, OnWindows11TheLegacyMenuFollowsTheShellBoxToo) {
  BecomeWindows11();
  ShowSettings([](sim::DialogUser& user) {
    void* d = user.Dialog();
    EXPECT_TRUE(Enabled(d, IDC_SHELLLEGACYMENU));
    user.Click(IDC_SHELLEXT);
    EXPECT_FALSE(Enabled(d, IDC_SHELLLEGACYMENU));
    EXPECT_FALSE(Enabled(d, IDC_SHELLCASCADED));
    // Click returns false on a disabled control, so the legacy box cannot be changed while the
    // shell box is unticked.
    EXPECT_FALSE(user.Click(IDC_SHELLLEGACYMENU));
    user.Click(IDC_SHELLEXT);
    EXPECT_TRUE(Enabled(d, IDC_SHELLLEGACYMENU));
    user.PressEscape();
  });
}

TEST_F(SettingsDialog, OnWindows11UntickingTheCascadedMenuExplainsItOncePerRun) {
  BecomeWindows11();
  // Captured so the test can check that the notice is owned by the first dialog's window.
  void* shownIn = nullptr;
  ShowSettings([&](sim::DialogUser& user) {
    shownIn = user.Dialog();
    ASSERT_TRUE(Ticked(user.Dialog(), IDC_SHELLCASCADED));
    // On Windows 11, unticking raises the notice at once, while the dialog is still open.
    user.Click(IDC_SHELLCASCADED);
    ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
    user.Click(IDC_SHELLCASCADED);
    user.Click(IDC_SHELLCASCADED);
    user.PressEscape();
  });
  // Re-ticking and unticking in the first dialog, and unticking again in a second dialog of the
  // same run, add no further notice. The once-per-run state outlives a single dialog.
  ShowSettings([](sim::DialogUser& user) {
    user.Click(IDC_SHELLCASCADED);
    user.PressEscape();
  });
  ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
  const auto& notice = sim::machine().messageBoxes[0];
  EXPECT_EQ(notice.owner, shownIn);
  EXPECT_EQ(notice.text, GetString(IDS_SINGLETOPITEM));
  EXPECT_EQ(notice.caption, GetString(IDS_UNINSTTITLE));
  // The flags are compared exactly, so the notice carries no style bits besides the information
  // icon.
  EXPECT_EQ(notice.flags, win::kMbIconInformation);
}

TEST_F(SettingsDialog, OnWindows10TheCascadedMenuNeedsNoNotice) {
  ShowSettings([](sim::DialogUser& user) {
    user.Click(IDC_SHELLCASCADED);
    user.Click(IDC_SHELLCASCADED);
    // Two clicks end unticked, so the box went through an untick here too, and still no notice
    // appears.
    EXPECT_FALSE(Ticked(user.Dialog(), IDC_SHELLCASCADED));
    user.PressEscape();
  });
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
}

TEST_F(SettingsDialog, TheItemsButtonOpensTheItemsDialogOverItWithTheStateOfTheCascadedBox) {
  BecomeWindows11();
  void* settings = nullptr;
  ShowSettings([&](sim::DialogUser& user) {
    settings = user.Dialog();
    // The items dialog receives the cascaded box's state as its init parameter: 1 while the box is
    // ticked, 0 after one click unticks it.
    user.Click(IDC_SETCONTEXTMENU);
    ASSERT_NE(sim::LastDialogRun(u"SETUPCONTEXTITEMS"), nullptr);
    EXPECT_EQ(sim::LastDialogRun(u"SETUPCONTEXTITEMS")->initParam, 1);
    user.Click(IDC_SHELLCASCADED);
    user.Click(IDC_SETCONTEXTMENU);
    EXPECT_EQ(sim::LastDialogRun(u"SETUPCONTEXTITEMS")->initParam, 0);
    // Opening and closing the items dialog leaves the settings dialog running.
    EXPECT_FALSE(user.Ended());
    user.PressEscape();
  });
  EXPECT_EQ(sim::LastDialogRun(u"SETUPCONTEXTITEMS")->owner, settings);
  // The items dialog is owned by the settings dialog, while the settings dialog itself has no
  // owner.
  EXPECT_EQ(sim::LastDialogRun(u"SETUPDLG")->owner, nullptr);
}

TEST_F(SettingsDialog, CancelWritesNothingAndTheProcessEndsWithStatus1) {
  PlantWindowsClasses();
  sim::machine().commandLine = u"uninstall.exe /setup";
  // The snapshot lets RegistryChanges report every difference after the run. Empty text means
  // that, despite the clicks, nothing was written.
  auto before = sim::SnapshotRegistry();
  sim::OnDialog(u"SETUPDLG", [](sim::DialogUser& user) {
    user.Click(IDC_ASSOCALL);
    user.Click(IDC_LINKDESKTOP);
    user.Click(IDC_SHELLEXT);
    user.Click(win::kIdCancel);
  });
  // Cancel ends the process with status 1 and the dialog with result 0.
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_EQ(sim::LastDialogRun(u"SETUPDLG")->result, 0);
  EXPECT_EQ(sim::LastDialogRun(u"DONEDLG"), nullptr);
  EXPECT_TRUE(sim::ShellOpens().empty());
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
}

TEST_F(SettingsDialog, TheCloseBoxCancelsToo) {
  sim::machine().commandLine = u"uninstall.exe /setup";
  auto before = sim::SnapshotRegistry();
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);  // no script: the user closes it
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_EQ(sim::LastDialogRun(u"DONEDLG"), nullptr);
}

TEST_F(SettingsDialog, WhatTheItemsDialogConfirmedStaysWhenSetupIsCancelled) {
  sim::machine().commandLine = u"uninstall.exe /setup";
  sim::OnDialog(u"SETUPDLG", [](sim::DialogUser& user) {
    // Registered inside the outer script, so it applies to the items dialog opened by the click
    // below. Enter there confirms, and the Test item is stored at once.
    sim::OnDialog(u"SETUPCONTEXTITEMS", [](sim::DialogUser& items) {
      items.Click(IDC_CONTEXTTEST);
      items.PressEnter();
    });
    user.Click(IDC_SETCONTEXTMENU);
    user.PressEscape();
  });
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);
  // The item choice was stored by the items dialog itself. The association and the uninstall entry
  // are written only by the settings dialog's OK, so they are absent.
  EXPECT_EQ(Setting(u"Setup\\MenuItems", u"Test"), 1u);
  EXPECT_EQ(Setting(u"Setup\\.zip", u"Set"), std::nullopt);
  EXPECT_FALSE(UninstallEntryWritten());
}

TEST_F(SettingsDialog, OkSavesAppliesWritesTheUninstallEntryAndGivesAceBack) {
  PlantWindowsClasses();
  // An earlier version took ".ace" over from another program.
  PlantExtension(u".ace", u"OtherArchiver.ace");
  // Sets up .ace as taken over: its class points to the product, and Setup\.ace records that the
  // extension existed before and which type it had. OK is expected to give that type back.
  sim::PutRegistryValue(Classes(u".ace"), u"", sim::StringValue(u"Norvex"));
  sim::PutRegistryValue(Settings(u"Setup\\.ace"), u"Exist", sim::DwordValue(1));
  sim::PutRegistryValue(Settings(u"Setup\\.ace"), u"Type", sim::StringValue(u"OtherArchiver.ace"));
  // OK is expected to remove RemShown.
  sim::PutRegistryValue(Settings(u"Interface\\Misc"), u"RemShown", sim::DwordValue(1));
  sim::machine().commandLine = u"uninstall.exe /setup";
  sim::OnDialog(u"SETUPDLG", [](sim::DialogUser& user) {
    // Unticks ZIP, which is ticked on a fresh machine, and ticks Desktop, which is off.
    user.Click(IDC_ASSOCZIP);
    user.Click(IDC_LINKDESKTOP);
    user.PressEnter();
  });
  sim::OnDialog(u"DONEDLG", [](sim::DialogUser& user) { user.PressEnter(); });
  EXPECT_EQ(RunProcess(sim::kExeModule), 0);
  EXPECT_EQ(sim::LastDialogRun(u"SETUPDLG")->result, 1);
  // Every row gets a Set value: 0 for unticked boxes such as .zip and .jar, 1 for ticked ones such
  // as .nvx.
  EXPECT_EQ(Setting(u"Setup\\.zip", u"Set"), 0u);
  EXPECT_EQ(Setting(u"Setup\\.nvx", u"Set"), 1u);
  EXPECT_EQ(Setting(u"Setup\\.jar", u"Set"), 0u);
  EXPECT_EQ(Setting(u"Setup\\Links", u"Desktop"), 1u);
  EXPECT_EQ(Setting(u"Setup", u"ShellExt"), 1u);
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".7z"), u"Norvex");
  // Ticked rows such as .nvx and .7z point their class at the product, while the unticked .zip
  // does not.
  EXPECT_NE(ClassDefault(u".zip"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".ace"), u"OtherArchiver.ace");
  EXPECT_FALSE(sim::GetRegistryValue(Settings(u"Interface\\Misc"), u"RemShown").has_value());
  EXPECT_TRUE(UninstallEntryWritten());
  EXPECT_NE(sim::LastDialogRun(u"DONEDLG"), nullptr);
  // A nonzero first character shows that the program group path was filled in during the run.
  EXPECT_NE(Process().ProgramGroupPath[0], 0);
}

TEST_F(SettingsDialog, WithoutAdministratorRightsTheChoicesAreStillSavedAndTheSequenceGoesOn) {
  sim::machine().administrator = false;
  sim::PutRegistryValue(Settings(u"Interface\\Misc"), u"RemShown", sim::DwordValue(1));
  // OK still returns 1, and the choices and the removal of RemShown are written. Without
  // administrator rights, however, the run's exit code stays kExitFailed.
  EXPECT_EQ(ShowSettings([](sim::DialogUser& user) {
              user.Click(IDC_LINKSTARTMENU);
              user.PressEnter();
            }),
            1);
  EXPECT_EQ(Setting(u"Setup\\Links", u"StartMenu"), 1u);
  EXPECT_FALSE(sim::GetRegistryValue(Settings(u"Interface\\Misc"), u"RemShown").has_value());
  EXPECT_EQ(CurrentRun().ExitCode, kExitFailed) << "the installer must not take it for done";
}

TEST_F(SettingsDialog, SilentSetupConfirmsBeforeTheDialogIsSeen) {
  sim::machine().commandLine = u"uninstall.exe /setup /S";
  // With /S the dialog is confirmed without being shown, so this script must never run.
  sim::OnDialog(u"SETUPDLG", [](sim::DialogUser&) { ADD_FAILURE() << "the user saw the dialog"; });
  EXPECT_EQ(RunProcess(sim::kExeModule), 0);
  const sim::DialogRun* run = sim::LastDialogRun(u"SETUPDLG");
  ASSERT_NE(run, nullptr);
  // The run is still recorded, unseen and with result 1, and the choices are applied as on OK.
  EXPECT_FALSE(run->seen);
  EXPECT_EQ(run->result, 1);
  EXPECT_EQ(Setting(u"Setup\\.nvx", u"Set"), 1u);
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_TRUE(UninstallEntryWritten());
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
  EXPECT_TRUE(sim::ShellOpens().empty());
}

TEST_F(SettingsDialog, AnInstallerDrivenSetupWritesNoUninstallEntry) {
  // With /msi the choices are applied, but no uninstall entry is written and no closing DONEDLG is
  // shown.
  sim::machine().commandLine = u"uninstall.exe /setup /msi";
  sim::OnDialog(u"SETUPDLG", [](sim::DialogUser& user) { user.PressEnter(); });
  EXPECT_EQ(RunProcess(sim::kExeModule), 0);
  EXPECT_EQ(sim::LastDialogRun(u"SETUPDLG")->result, 1);
  EXPECT_FALSE(UninstallEntryWritten());
  EXPECT_EQ(Setting(u"Setup\\.nvx", u"Set"), 1u);
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_EQ(sim::LastDialogRun(u"DONEDLG"), nullptr);
}

TEST_F(SettingsDialog, ASetupThatCannotBeShownIsNotReportedAsSuccess) {
  // Removing the SETUPDLG template makes the single DialogBoxParamW call fail. The process then
  // ends with 1 and skips DONEDLG.
  auto& resources = sim::FindModule(sim::kExeModule)->resources;  // the template is missing
  std::erase_if(resources, [](const auto& r) { return r.name == std::u16string(u"SETUPDLG"); });
  sim::machine().commandLine = u"uninstall.exe /setup";
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);
  EXPECT_EQ(sim::CountCalls("DialogBoxParamW"), 1u);
  EXPECT_EQ(sim::LastDialogRun(u"DONEDLG"), nullptr);
}

TEST_F(SettingsDialog, TheHelpButtonAndF1OpenTheIntegrationPageAndTheItemsDialogItsOwn) {
  // Both help calls name this file in the install folder, followed by "::" and a page path.
  sim::MakeFile(kInstallFolder + u"\\norvex.chm");
  sim::OnDialog(u"SETUPCONTEXTITEMS", [](sim::DialogUser& items) {
    items.PressF1();
    EXPECT_FALSE(items.Ended());
    items.PressEscape();
  });
  ShowSettings([](sim::DialogUser& user) {
    // Help returns true and leaves the dialog open. F1 in the items dialog makes the second call,
    // with that dialog's own page.
    EXPECT_TRUE(user.Click(win::kIdHelp));
    EXPECT_FALSE(user.Ended());
    user.Click(IDC_SETCONTEXTMENU);
    user.PressEscape();
  });
  ASSERT_EQ(sim::HelpCalls().size(), 2u);
  EXPECT_EQ(sim::HelpCalls()[0].file, kInstallFolder + u"\\norvex.chm::/html/HELPIntegrationSettings.htm");
  EXPECT_EQ(sim::HelpCalls()[0].command, win::kHhDisplayTopic);
  EXPECT_EQ(sim::HelpCalls()[1].file, kInstallFolder + u"\\norvex.chm::/html/HELPContextItems.htm");
}

// Memory that runs out while a dialog's OK saves ends the process from inside the dialog, with
// status 8, after the release at exit: the settings file is written back.
TEST_F(SettingsDialog, RunningOutOfMemoryInADialogsOkEndsTheProcessAfterTheRelease) {
  // Each round rebuilds the machine with IntegrationMachine::SetUp, so the two rounds share no
  // files, settings or exit state.
  for (bool inItems : {false, true}) {
    SCOPED_TRACE(inItems ? "the items dialog" : "the settings dialog");
    IntegrationMachine::SetUp();
    // Out of name order: the save at exit puts the entries in order.
    const char kFile[] = "Global\\SaveSettings=1\r\nGlobal\\Integration=1\r\nGlobal\\AppData=1\r\n";
    ASSERT_TRUE(sim::MakeFile(kProgramSettingsFile, kFile));
    // Three entries exactly fit the file's three Global lines, so any further entry that the OK
    // path adds runs out.
    LimitSettingsEntries(3);  // the first entry the dialog adds is one too many
    sim::machine().commandLine = u"uninstall.exe /setup";
    sim::OnDialog(u"SETUPDLG", [&](sim::DialogUser& user) {
      // In the settings-dialog round, Enter saves and runs out there.
      if (!inItems) return user.PressEnter();
      sim::OnDialog(u"SETUPCONTEXTITEMS", [](sim::DialogUser& items) { items.PressEnter(); });
      user.Click(IDC_SETCONTEXTMENU);
      // Reached only if the items dialog's OK returned instead of ending the process.
      ADD_FAILURE() << "the process went on after the items dialog";
    });
    // RunToEnd returns the status the process ended with, and only one ExitProcess call may have
    // happened.
    EXPECT_EQ(sim::RunToEnd([] { return RunProcess(sim::kExeModule); }), 8u);
    EXPECT_EQ(sim::CountCalls("ExitProcess"), 1u);
    EXPECT_EQ(sim::LastDialogRun(u"DONEDLG"), nullptr);
    // The release at exit rewrote the file in name order as UTF-16LE. It holds none of the
    // dialog's changes, because none could be stored.
    EXPECT_EQ(sim::FileContent(kProgramSettingsFile),
              Utf16Le(u"Global\\AppData=1\r\nGlobal\\Integration=1\r\nGlobal\\SaveSettings=1\r\n"));
    EXPECT_FALSE(IsSettingsFileLoaded()) << "the settings were released";
  }
}
