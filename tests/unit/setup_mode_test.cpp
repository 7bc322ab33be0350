// What setup mode does once the settings dialog has answered.
#include "app/setup_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "app/entry.h"
#include "common/strings.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "support/call_order.h"
#include "support/dialog_process.h"
#include "support/text.h"

namespace {
// The group folder that SetUp creates and records in ProgramGroupPath. The shell-open and Explorer
// checks expect exactly this path.
constexpr const char16_t* kGroup = u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";

// Dialog results handed to RunSetupSteps: 1 confirms; 0 cancels and sets the run's exit code to 1;
// -1 means the dialog was not shown.
intptr_t Confirmed() { return 1; }
intptr_t Cancelled() {
  CurrentRun().ExitCode = 1;
  return 0;
}
intptr_t NotShown() { return -1; }

class SetupMode : public DialogProcess {
 protected:
  // Starts unelevated in the install folder, with setup.exe (named by sfxname) and a norvex.ini
  // beside it in Downloads. Copied looks for that ini in the install folder.
  void SetUp() override {
    DialogProcess::SetUp();
    sim::machine().token.elevated = false;
    sim::MakeFolder(kGroup);
    CopyText(Process().ProgramGroupPath, kGroup, kPathCapacity);
    sim::SetCurrentFolder(u"C:\\Program Files (x86)\\Norvex");
    sim::MakeFile(u"C:\\Downloads\\setup.exe");
    sim::MakeFile(u"C:\\Downloads\\norvex.ini", "[x]");
    sim::SetEnvironmentVariable(u"sfxname", std::u16string_view(u"C:\\Downloads\\setup.exe"));
  }
  static bool Copied() { return sim::PathExists(u"C:\\Program Files (x86)\\Norvex\\norvex.ini"); }
  // True once DONEDLG has run, whether or not it was seen.
  static bool Completed() { return sim::LastDialogRun(u"DONEDLG") != nullptr; }
  static bool FolderOpened() { return !sim::ShellOpens().empty(); }
};
}  // namespace

TEST_F(SetupMode, AConfirmedSetupCopiesCompletesWarnsAndShowsTheProgramGroup) {
  // The done dialog is answered with Enter, so the run moves on.
  sim::OnDialog(u"DONEDLG", [](sim::DialogUser& user) { user.PressEnter(); });
  RunSetupSteps(Confirmed);
  EXPECT_TRUE(Copied());
  ASSERT_TRUE(Completed());
  EXPECT_TRUE(sim::LastDialogRun(u"DONEDLG")->seen);
  EXPECT_EQ(sim::LastDialogRun(u"DONEDLG")->owner, nullptr);
  // The notice appears because this machine runs under Wow64. OnThirtyTwoBitWindowsThereIsNoNotice
  // turns that off.
  ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
  const auto& notice = sim::machine().messageBoxes[0];
  EXPECT_EQ(notice.text, u"You have installed the 32-bit version of Norvex on a 64-bit Windows. The 64-bit "
                         u"version is recommended for this system.");
  EXPECT_EQ(notice.caption, u"Norvex setup");
  EXPECT_EQ(notice.flags, win::kMbIconInformation);
  EXPECT_EQ(notice.owner, nullptr);
  // The group opens through the shell's open verb, with no working folder and a normal window.
  ASSERT_EQ(sim::ShellOpens().size(), 1u);
  const auto& open = sim::ShellOpens()[0];
  EXPECT_EQ(open.file, kGroup);
  EXPECT_EQ(open.verb, u"open");
  EXPECT_EQ(open.directory, u"");
  EXPECT_EQ(open.show, win::kSwShowNormal);
  // The calls must come in this order: copy, done dialog, notice, then the folder.
  EXPECT_TRUE(CalledInOrder({"CopyFileW", "DialogBoxParamW", "MessageBoxW", "ShellExecuteW"}));
}

TEST_F(SetupMode, ACancelledOrFailedSettingsDialogEndsSetup) {
  // Neither a cancel nor a dialog that failed to show copies, completes, warns or opens anything.
  // Both run in the same fixture.
  for (auto dialog : {Cancelled, NotShown}) {
    RunSetupSteps(dialog);
    EXPECT_FALSE(Copied());
    EXPECT_FALSE(Completed());
    EXPECT_TRUE(sim::machine().messageBoxes.empty());
    EXPECT_FALSE(FolderOpened());
  }
}

TEST_F(SetupMode, TheInstallerDrivenSetupOnlyCopies) {
  // Under the installer, only the copy happens.
  CurrentRun().MsiMode = true;
  RunSetupSteps(Confirmed);
  EXPECT_TRUE(Copied());
  EXPECT_FALSE(Completed());
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
  EXPECT_FALSE(FolderOpened());
}

TEST_F(SetupMode, ASilentSetupShowsNothing) {
  // A silent setup still runs DONEDLG, but unseen, and shows nothing else.
  CurrentRun().SilentMode = true;
  RunSetupSteps(Confirmed);
  EXPECT_TRUE(Copied());
  ASSERT_TRUE(Completed());
  EXPECT_FALSE(sim::LastDialogRun(u"DONEDLG")->seen);
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
  EXPECT_FALSE(FolderOpened());
}

TEST_F(SetupMode, NoExplorerKeepsTheFolderClosed) {
  // NoExplorer keeps the notice and only skips opening the folder.
  CurrentRun().NoExplorer = true;
  RunSetupSteps(Confirmed);
  EXPECT_TRUE(Completed());
  EXPECT_EQ(sim::machine().messageBoxes.size(), 1u);
  EXPECT_FALSE(FolderOpened());
}

TEST_F(SetupMode, OnThirtyTwoBitWindowsThereIsNoNotice) {
  sim::machine().os.wow64 = false;
  RunSetupSteps(Confirmed);
  EXPECT_TRUE(Completed());
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
}

TEST_F(SetupMode, AProgramGroupThatIsNotThereIsNotOpened) {
  // First the folder is gone while its path is still recorded. Then the folder exists but the
  // recorded path is empty. Neither case opens anything.
  sim::RemovePath(kGroup);
  RunSetupSteps(Confirmed);
  EXPECT_FALSE(FolderOpened());
  Process().ProgramGroupPath[0] = 0;
  sim::MakeFolder(kGroup);
  RunSetupSteps(Confirmed);
  EXPECT_FALSE(FolderOpened());
}

// Elevated, the folder verbs of the shell may be the user's own, and the group the user's: the
// Windows folder's Explorer shows the group, and only a plain folder.
TEST_F(SetupMode, ElevatedTheGroupIsShownByExplorerAndOnlyAsAPlainFolder) {
  // When elevated, explorer.exe from C:\windows is started with both paths quoted and no inherited
  // handles, instead of going through ShellExecute.
  sim::machine().token.elevated = true;
  sim::MakeFile(u"C:\\windows\\explorer.exe");
  RunSetupSteps(Confirmed);
  EXPECT_FALSE(FolderOpened()) << "not through the shell";
  ASSERT_EQ(sim::machine().startedProcesses.size(), 1u);
  EXPECT_EQ(sim::machine().startedProcesses[0].commandLine,
            u"\"C:\\windows\\explorer.exe\" \"" + std::u16string(kGroup) + u"\"");
  EXPECT_FALSE(sim::machine().startedProcesses[0].inheritHandles);

  const std::u16string elsewhere = u"C:\\Users\\Public\\Elsewhere";
  sim::MakeFolder(elsewhere);
  // The group is replaced first by a file, then by a folder that is a junction to another place.
  // In neither case is anything started or opened.
  auto asFile = [] { sim::RemovePath(kGroup), sim::MakeFile(kGroup, "MZ"); };
  auto asJunction = [&] { sim::RemovePath(kGroup), sim::MakeFolder(kGroup), sim::MakeJunction(kGroup, elsewhere); };
  for (auto plant : std::initializer_list<std::function<void()>>{asFile, asJunction}) {
    sim::machine().startedProcesses.clear();
    plant();
    RunSetupSteps(Confirmed);
    EXPECT_FALSE(FolderOpened());
    EXPECT_TRUE(sim::machine().startedProcesses.empty());
  }
}
