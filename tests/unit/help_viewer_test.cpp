// The help viewer: topic pages and the table of contents of "norvex.chm", through hhctrl.ocx.
#include "runtime/help_viewer.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
// The help file path beside the simulated executable. The tests expect this path whenever no
// language folder applies.
constexpr const char16_t* kHelpBesideExe = u"C:\\Program Files (x86)\\Norvex\\norvex.chm";

class HelpViewer : public FreshProcess {
 protected:
  // Stores the folder as a REG_SZ value under the current user's key. The byte size counts the
  // terminating null as well.
  static void SetLanguageFolder(const WChar* folder) {
    platform::RegistryKey key = nullptr;
    platform::CreateRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser), u"Software\\Norvex\\General",
                                win::kKeyWrite, &key, nullptr);
    platform::SetRegistryValue(key, u"LanguageFolder", win::kRegSz, folder,
                               uint32_t((std::u16string(folder).size() + 1) * sizeof(WChar)));
    platform::CloseRegistryKey(key);
  }
  // An executable in a folder whose name the ANSI code page cannot spell.
  static void MoveExeTo(const std::u16string& folder) {
    // Repoints the simulated executable module to the new folder, where the help file is then
    // looked for beside it, and creates the executable file there.
    sim::FindModule(sim::kExeModule)->path = folder + u"\\uninstall.exe";
    sim::MakeFile(folder + u"\\uninstall.exe");
  }
};
}  // namespace

TEST_F(HelpViewer, ATopicOpensItsPageOwnedByTheDesktop) {
  sim::MakeFile(kHelpBesideExe);
  // With a topic, the help entry gets the file name followed by ::/html/<topic>.htm, the
  // display-topic command, zero data and the desktop window as caller.
  platform::WindowHandle window = OpenHelp(u"HELPIntegrationSettings");
  EXPECT_NE(window, nullptr);
  ASSERT_EQ(sim::HelpCalls().size(), 1u);
  const auto& call = sim::HelpCalls()[0];
  EXPECT_EQ(call.file, std::u16string(kHelpBesideExe) + u"::/html/HELPIntegrationSettings.htm");
  EXPECT_EQ(call.command, win::kHhDisplayTopic);
  EXPECT_EQ(call.data, 0u);
  EXPECT_EQ(call.caller, platform::DesktopWindow());
}

TEST_F(HelpViewer, WithoutATopicTheTableOfContents) {
  sim::MakeFile(kHelpBesideExe);
  EXPECT_NE(OpenHelp(nullptr), nullptr);
  ASSERT_EQ(sim::HelpCalls().size(), 1u);
  // Without a topic, the bare file path is sent with the table-of-contents command.
  EXPECT_EQ(sim::HelpCalls()[0].file, kHelpBesideExe);
  EXPECT_EQ(sim::HelpCalls()[0].command, win::kHhDisplayToc);
}

TEST_F(HelpViewer, TheLibraryComesFromTheSystemFolderOnceAndStays) {
  sim::MakeFile(kHelpBesideExe);
  OpenHelp(nullptr);
  OpenHelp(u"HELPContextItems");
  // The library is loaded and its entry point resolved only once. It is then kept for the process,
  // so FreeLibrary is never called.
  EXPECT_EQ(sim::CountCalls("LoadLibraryW"), 1u);
  EXPECT_EQ(sim::CountCalls("GetProcAddress"), 1u);
  EXPECT_EQ(sim::CountCalls("FreeLibrary"), 0u);
  EXPECT_EQ(sim::HelpCalls().size(), 2u);
}

TEST_F(HelpViewer, AMissingLibraryShowsNothingAndIsLookedForAgain) {
  sim::MakeFile(kHelpBesideExe);
  // The second OpenHelp loads the library again and succeeds, so a failed load is not remembered.
  sim::FailCall("LoadLibraryW", win::kErrorModNotFound);
  EXPECT_EQ(OpenHelp(nullptr), nullptr);
  EXPECT_TRUE(sim::HelpCalls().empty());
  EXPECT_NE(OpenHelp(nullptr), nullptr);
  EXPECT_EQ(sim::CountCalls("LoadLibraryW"), 2u);
}

TEST_F(HelpViewer, ALibraryWithoutTheEntryShowsNothing) {
  // With the entry point missing, both calls return null and no help call reaches the viewer.
  sim::FailCall("GetProcAddress", win::kErrorProcNotFound, 0, -1);
  EXPECT_EQ(OpenHelp(u"HELPContextItems"), nullptr);
  EXPECT_EQ(OpenHelp(u"HELPContextItems"), nullptr);
  EXPECT_TRUE(sim::HelpCalls().empty());
}

// HTML Help can run programs: elevated, the help file comes from the installation folder only.
TEST_F(HelpViewer, TheLanguageFolderMayHoldATranslatedHelpFileUnlessElevated) {
  for (bool elevated : {false, true}) {
    SCOPED_TRACE(elevated ? "elevated" : "standard user");
    // Each pass clears both the simulation and the help viewer's state, so the elevated pass
    // cannot reuse the path found by the first pass.
    sim::Reset();
    ResetHelpViewer();
    sim::machine().token.elevated = elevated;
    sim::MakeFile(kHelpBesideExe);
    sim::AddDrive(u'D');
    sim::MakeFile(u"D:\\Lang\\norvex.chm");
    SetLanguageFolder(u"D:\\Lang");
    OpenHelp(nullptr);
    ASSERT_EQ(sim::HelpCalls().size(), 1u);
    EXPECT_EQ(sim::HelpCalls()[0].file, elevated ? kHelpBesideExe : u"D:\\Lang\\norvex.chm");
  }
}

// The installation folder has characters outside the ANSI code page. The first help call fails,
// and the path is then tried once more in its short 8.3 form.
TEST_F(HelpViewer, APathTheAnsiCodePageCannotSpellIsTriedOnceMoreInItsShortForm) {
  std::u16string folder = u"C:\\Program Files (x86)\\\u041D\u043E\u0440\u0432\u0435\u043A\u0441";  // Cyrillic
  MoveExeTo(folder);
  sim::MakeFile(folder + u"\\norvex.chm");
  platform::WindowHandle window = OpenHelp(u"HELPContextItems");
  EXPECT_NE(window, nullptr);
  ASSERT_EQ(sim::HelpCalls().size(), 2u);
  // A null answer to the long path is what starts the short-path retry.
  EXPECT_EQ(sim::HelpCalls()[0].answer, nullptr);
  EXPECT_EQ(sim::HelpCalls()[1].file, u"C:\\PROGRA~1\\______~1\\norvex.chm::/html/HELPContextItems.htm");
  // From now on the short path serves, without another retry.
  EXPECT_NE(OpenHelp(nullptr), nullptr);
  EXPECT_EQ(sim::HelpCalls().size(), 3u);
}

// The retry happens at most once per process. The first OpenHelp makes two calls, long then short;
// the second OpenHelp makes only one, although both fail.
TEST_F(HelpViewer, TheShortPathRetryIsMadeOnceAWholeProcess) {
  std::u16string folder = u"C:\\\u041D\u043E\u0440\u0432\u0435\u043A\u0441";
  MoveExeTo(folder);  // no help file there at all
  EXPECT_EQ(OpenHelp(nullptr), nullptr);
  EXPECT_EQ(sim::HelpCalls().size(), 2u);
  EXPECT_EQ(OpenHelp(nullptr), nullptr);
  EXPECT_EQ(sim::HelpCalls().size(), 3u);  // no third attempt
}

TEST_F(HelpViewer, AFailureWithASpellablePathIsNotRetried) {
  // No help file beside the executable: the first call fails and nothing more is tried.
  EXPECT_EQ(OpenHelp(nullptr), nullptr);
  EXPECT_EQ(sim::HelpCalls().size(), 1u);
  // GetShortPathNameW is never consulted when the code page can spell the path.
  EXPECT_EQ(sim::CountCalls("GetShortPathNameW"), 0u);
}

// If no short form can be obtained, the retry goes out with the long path again and the result
// stays null.
TEST_F(HelpViewer, WithoutAShortFormTheLongPathStays) {
  std::u16string folder = u"C:\\\u041D\u043E\u0440\u0432\u0435\u043A\u0441";
  MoveExeTo(folder);
  sim::FailCall("GetShortPathNameW", win::kErrorAccessDenied);
  EXPECT_EQ(OpenHelp(nullptr), nullptr);
  ASSERT_EQ(sim::HelpCalls().size(), 2u);
  EXPECT_EQ(sim::HelpCalls()[1].file, folder + u"\\norvex.chm");
}
