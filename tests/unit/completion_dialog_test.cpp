// "DONEDLG", the end of setup: the installation folder, thanks in bold type, and the buttons that
// open the help, the licence and the home page.
#include "app/completion_dialog.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "support/dialog_process.h"
#include "support/text.h"

namespace {
// The folder the fixture makes current. The dialog shows it, and the help and licence files are
// looked up under it.
constexpr const char16_t* kInstallFolder = u"C:\\Program Files (x86)\\Norvex";

// SetUp makes the installation folder current and gives AppIcon and BoldFont two distinct values.
// Tests compare the window's icon and the thanks font against those values.
class CompletionDialog : public DialogProcess {
 protected:
  void SetUp() override {
    DialogProcess::SetUp();
    sim::SetCurrentFolder(kInstallFolder);
    Process().AppIcon = reinterpret_cast<void*>(0x1C0);
    Process().BoldFont = reinterpret_cast<void*>(0xB0D);
  }
  // Runs the DONEDLG template with CompletionDialogProc. The optional script acts as the user, and
  // the call returns the dialog's end result.
  static intptr_t ShowDone(sim::DialogScript script = nullptr) {
    return Show(u"DONEDLG", CompletionDialogProc, std::move(script));
  }
  // Writes LanguageFolder as a string value under the current user's settings key. The byte size
  // counts the terminator: "C:\Lang" is 7 characters, so 16 bytes.
  static void SetLanguageFolder(const WChar* folder) {
    platform::RegistryKey key = nullptr;
    platform::CreateRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser), u"Software\\Norvex\\General",
                                win::kKeyWrite, &key, nullptr);
    platform::SetRegistryValue(key, u"LanguageFolder", win::kRegSz, folder,
                               uint32_t((std::u16string(folder).size() + 1) * sizeof(WChar)));
    platform::CloseRegistryKey(key);
  }
};
}  // namespace

TEST_F(CompletionDialog, ItShowsWhereTheArchiverWasInstalledAndThanksInBold) {
  // Besides the path, the thanks font and the big icon, OK must hold the focus, so Enter ends the
  // dialog with 1 and opens no file or help.
  EXPECT_EQ(ShowDone([](sim::DialogUser& user) {
              void* d = user.Dialog();
              EXPECT_EQ(sim::DialogControl(d, IDC_INSTFOLDERPATH)->text, kInstallFolder);
              EXPECT_EQ(sim::DialogControl(d, IDC_THANKS)->font, Process().BoldFont);
              EXPECT_EQ(sim::FindWindow(d)->bigIcon, Process().AppIcon);
              EXPECT_EQ(sim::FocusedWindow(), sim::DialogControl(d, win::kIdOk)->handle);
              user.PressEnter();
            }),
            1);
  EXPECT_TRUE(sim::ShellOpens().empty());
  EXPECT_TRUE(sim::HelpCalls().empty());
}

// Mirrored like the rest of the dialog, the path would read "Norvex\(x86) Program Files\C:".
TEST_F(CompletionDialog, InARightToLeftLanguageTheFolderStillReadsLeftToRight) {
  // The left-to-right pass runs first because SetRightToLeft is only ever turned on in this test.
  // The dialog and the info label mirror, but the path control has neither the layout nor the
  // reading flag.
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    if (rtl) Language().SetRightToLeft();
    ShowDone([rtl](sim::DialogUser& user) {
      void* d = user.Dialog();
      constexpr uint32_t kRightToLeft = win::kWsExLayoutRtl | win::kWsExRtlReading;
      EXPECT_EQ(sim::FindWindow(d)->exStyle & win::kWsExLayoutRtl, rtl ? win::kWsExLayoutRtl : 0u);
      EXPECT_EQ(sim::DialogControl(d, IDC_INSTINFOFOLDER)->exStyle & win::kWsExLayoutRtl,
                rtl ? win::kWsExLayoutRtl : 0u);
      const sim::Window* path = sim::DialogControl(d, IDC_INSTFOLDERPATH);
      EXPECT_EQ(path->exStyle & kRightToLeft, 0u);
      EXPECT_EQ(path->text, kInstallFolder) << "no direction marks in the text";
      user.PressEnter();
    });
  }
}

TEST_F(CompletionDialog, InSilentModeItClosesItselfBeforeItIsSeen) {
  CurrentRun().SilentMode = true;
  // In silent mode the dialog ends with 1 without being seen, so the script never runs.
  EXPECT_EQ(ShowDone([](sim::DialogUser&) { ADD_FAILURE() << "the user saw the dialog"; }), 1);
  EXPECT_FALSE(sim::LastDialogRun(u"DONEDLG")->seen);
  EXPECT_TRUE(sim::ShellOpens().empty());
}

TEST_F(CompletionDialog, TheCloseBoxAndEscapeEndItLikeOk) {
  // The close box and Escape both end the dialog with 1, the same result as OK.
  EXPECT_EQ(ShowDone([](sim::DialogUser& user) { user.CloseBox(); }), 1);
  EXPECT_EQ(ShowDone([](sim::DialogUser& user) { user.PressEscape(); }), 1);
}

TEST_F(CompletionDialog, F1OpensNothingAndTheHelpButtonTheContents) {
  // The help file is made under the installation folder first. F1 opens nothing, while the help
  // button opens that file at its contents and leaves the dialog open.
  sim::MakeFile(std::u16string(kInstallFolder) + u"\\norvex.chm");
  ShowDone([](sim::DialogUser& user) {
    user.PressF1();
    EXPECT_TRUE(sim::HelpCalls().empty());
    EXPECT_TRUE(user.Click(IDC_VIEWHELP));
    EXPECT_FALSE(user.Ended());
    user.PressEscape();
  });
  ASSERT_EQ(sim::HelpCalls().size(), 1u);
  EXPECT_EQ(sim::HelpCalls()[0].file, std::u16string(kInstallFolder) + u"\\norvex.chm");
  EXPECT_EQ(sim::HelpCalls()[0].command, win::kHhDisplayToc);
}

TEST_F(CompletionDialog, TheLicenceAndTheHomePageAreOpenedThroughTheShell) {
  ShowDone([](sim::DialogUser& user) {
    // The licence is opened first and the home page second. The licence goes through the shell
    // with no owner, the open verb, a normal window and empty parameters and directory.
    user.Click(IDC_VIEWLICENSE);
    user.Click(IDC_HOMEPAGE);
    user.PressEscape();
  });
  ASSERT_EQ(sim::ShellOpens().size(), 2u);
  const auto& licence = sim::ShellOpens()[0];
  EXPECT_EQ(licence.owner, nullptr);
  EXPECT_EQ(licence.verb, u"open");
  EXPECT_EQ(licence.file, std::u16string(kInstallFolder) + u"\\license.txt");
  EXPECT_EQ(licence.parameters, u"");
  EXPECT_EQ(licence.directory, u"");
  EXPECT_EQ(licence.show, win::kSwShowNormal);
  EXPECT_EQ(sim::ShellOpens()[1].file, u"https://www.norvex.com/");
}

// What the shell opens for an elevated run comes from the installation folder only: the language
// folder and the current folder are the user's to fill.
TEST_F(CompletionDialog, ALanguageFolderWithALicenceGivesTheTranslatedOneUnlessElevated) {
  // The licence file and the registry value stay in place across both passes, so the count is
  // taken before each one. A standard user gets the language folder's licence; an elevated run
  // gets the installation folder's.
  for (bool elevated : {false, true}) {
    SCOPED_TRACE(elevated ? "elevated" : "standard user");
    sim::machine().token.elevated = elevated;
    size_t before = sim::ShellOpens().size();
    sim::MakeFile(u"C:\\Lang\\license.txt");
    SetLanguageFolder(u"C:\\Lang");
    ShowDone([](sim::DialogUser& user) {
      user.Click(IDC_VIEWLICENSE);
      user.PressEscape();
    });
    ASSERT_EQ(sim::ShellOpens().size(), before + 1);
    EXPECT_EQ(sim::ShellOpens().back().file, elevated ? std::u16string(kInstallFolder) + u"\\license.txt"
                                                  : u"C:\\Lang\\license.txt");
  }
}

TEST_F(CompletionDialog, ElevatedTheLicenceIsTheInstallationFoldersWhateverTheCurrentFolder) {
  sim::MakeFolder(u"C:\\users\\root\\Downloads");
  // Only the current folder moves here, away from the installation folder the fixture set, and the
  // licence path still names the installation folder.
  ASSERT_TRUE(platform::ChangeCurrentDirectory(u"C:\\users\\root\\Downloads"));
  ShowDone([](sim::DialogUser& user) {
    user.Click(IDC_VIEWLICENSE);
    user.PressEscape();
  });
  ASSERT_EQ(sim::ShellOpens().size(), 1u);
  EXPECT_EQ(sim::ShellOpens()[0].file, std::u16string(kInstallFolder) + u"\\license.txt");
}

// A translation names the home page; elevated, only a web address is opened through the shell.
TEST_F(CompletionDialog, ElevatedTheHomePageIsOpenedOnlyAsAWebAddress) {
  // Each case loads a language file naming the home page in IDS_HOMEURL. When elevated, only an
  // http or https address, in any case, is opened; a local path, a file address and httpx are not.
  // A standard user gets a local page opened too.
  struct Case {
    const char16_t* page;
    bool elevated, opened;
  } cases[] = {
      {u"C:\\Users\\root\\evil.exe", true, false}, {u"file:///C:/Users/root/evil.exe", true, false},
      {u"httpx://norvex.com/", true, false},        {u"HTTPS://example.org/de/", true, true},
      {u"http://example.org/", true, true},          {u"C:\\Users\\root\\page.htm", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.page));
    sim::machine().token.elevated = c.elevated;
    size_t before = sim::ShellOpens().size();
    ASSERT_TRUE(UseLanguage(u"IDS_HOMEURL " + std::u16string(c.page) + u"\r\n"));
    ShowDone([](sim::DialogUser& user) {
      user.Click(IDC_HOMEPAGE);
      user.PressEscape();
    });
    EXPECT_EQ(sim::ShellOpens().size(), before + (c.opened ? 1 : 0));
  }
}

TEST_F(CompletionDialog, ItSpeaksTheLanguageOfTheLanguageFile) {
  ASSERT_TRUE(UseLanguage(u"IDS_HOMEURL https://example.org/de/\r\n"
                          u":DIALOG DONEDLG\r\nCAPTION \"Fertig\"\r\nIDC_THANKS \"Danke!\"\r\n"));
  ShowDone([](sim::DialogUser& user) {
    EXPECT_EQ(sim::FindWindow(user.Dialog())->text, u"Fertig");
    EXPECT_EQ(sim::DialogControl(user.Dialog(), IDC_THANKS)->text, u"Danke!");
    user.Click(IDC_HOMEPAGE);
    // Enter presses the home page button again, so there are two opens, and the second one names
    // the translated page.
    user.PressEnter();  // the clicked button has the focus: Enter presses it again
    user.PressEscape();
  });
  ASSERT_EQ(sim::ShellOpens().size(), 2u);
  EXPECT_EQ(sim::ShellOpens()[1].file, u"https://example.org/de/");
}

TEST_F(CompletionDialog, OtherCommandsDoNothing) {
  ShowDone([](sim::DialogUser& user) {
    // A command with an id the dialog does not handle leaves it open and calls nothing.
    platform::SendWindowMessage(user.Dialog(), win::kWmCommand, 5107, 0);
    EXPECT_FALSE(user.Ended());
    user.PressEscape();
  });
  EXPECT_TRUE(sim::ShellOpens().empty());
}
