// The simulation's renames, short names and process starts, where the contract suite cannot
// reach: other drives, many names, faults.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/path_queries.h"
#include "platform/process_start.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
using SimFileMoves = FreshProcess;

// Clears the last error first so that 0 can only mean the move succeeded. On failure it returns
// the error the move set.
uint32_t ErrorOfMove(const WChar* from, const WChar* to) {
  platform::SetLastErrorCode(0);
  return platform::MovePath(from, to) ? 0 : platform::LastError();
}

// Takes the line by value so that StartProcess gets writable characters. The process is started
// hidden. It returns 0 on success, else the error that was set.
uint32_t ErrorOfStart(std::u16string line) {
  platform::SetLastErrorCode(0);
  return platform::StartProcess(line.data(), false, 0, win::kSwHide) ? 0 : platform::LastError();
}
}  // namespace

// The first four long names share a six-letter stem and get ~1 to ~4. The fifth gets a different
// stem, beginning with two letters of the name and ending ~1. A name already in 8.3 form gets no
// alias. The non-ASCII letter becomes _ and the extension is cut to three letters.
TEST_F(SimFileMoves, LongNamesGetNumberedAliasesThenHashedOnes) {
  const std::u16string folder = u"C:\\Data";
  const char16_t* names[] = {u"Long file name.txt", u"Long file name 2.txt", u"Long file name 3.txt",
                             u"Long file name 4.txt", u"Long file name 5.txt", u"short.txt", u"\u00C4pfel.text"};
  for (const char16_t* name : names) sim::MakeFile(folder + u"\\" + name);
  EXPECT_EQ(sim::ShortNameOf(folder + u"\\Long file name.txt"), u"LONGFI~1.TXT");
  EXPECT_EQ(sim::ShortNameOf(folder + u"\\Long file name 4.txt"), u"LONGFI~4.TXT");
  std::u16string fifth = sim::ShortNameOf(folder + u"\\Long file name 5.txt");
  EXPECT_EQ(fifth.substr(0, 2), u"LO");
  EXPECT_EQ(fifth.substr(6), u"~1.TXT");
  EXPECT_EQ(sim::ShortNameOf(folder + u"\\short.txt"), u"");
  EXPECT_EQ(sim::ShortNameOf(folder + u"\\\u00C4pfel.text"), u"_PFEL~1.TEX");
  // An alias reaches the file as its name does.
  EXPECT_TRUE(sim::PathExists(folder + u"\\longfi~4.txt"));
  // Looking the fifth file up by its alias gives back its long name as spelt.
  EXPECT_EQ(sim::SpeltName(folder + u"\\" + fifth), u"Long file name 5.txt");
}

// After the rename, the short-name query builds its path from the new alias.
TEST_F(SimFileMoves, ARenamedEntryGetsAnAliasForItsNewName) {
  sim::MakeFile(u"C:\\Data\\a.txt");
  EXPECT_EQ(ErrorOfMove(u"C:\\Data\\a.txt", u"C:\\Data\\a much longer name.txt"), 0u);
  EXPECT_EQ(sim::ShortNameOf(u"C:\\Data\\a much longer name.txt"), u"AMUCHL~1.TXT");
  WChar out[64];
  ASSERT_GT(platform::ShortPathName(u"C:\\Data\\a much longer name.txt", out, 64), 0u);
  EXPECT_EQ(Text(out), u"C:\\Data\\AMUCHL~1.TXT");
}

// A file crosses to the new drive with its contents. A folder does not: the move fails with
// ERROR_NOT_SAME_DEVICE and leaves the folder's file where it was.
TEST_F(SimFileMoves, AFileMovesToAnotherDriveAFolderDoesNot) {
  sim::AddDrive(u'D', 100, 1000);
  sim::MakeFile(u"C:\\Data\\a.txt", "12345");
  sim::MakeFile(u"C:\\Data\\sub\\b.txt");
  sim::MakeFolder(u"D:\\Target");
  EXPECT_EQ(ErrorOfMove(u"C:\\Data\\a.txt", u"D:\\Target\\a.txt"), 0u);
  EXPECT_EQ(sim::FileContent(u"D:\\Target\\a.txt"), "12345");
  EXPECT_EQ(ErrorOfMove(u"C:\\Data\\sub", u"D:\\Target\\sub"), win::kErrorNotSameDevice);
  EXPECT_TRUE(sim::PathExists(u"C:\\Data\\sub\\b.txt"));
}

// Both moves fail with a sharing violation. The first moves the current folder. The second, made
// with the current folder back at C:\, moves a folder into its own subfolder. The file inside
// stays.
TEST_F(SimFileMoves, FoldersInUseStayWhereTheyAre) {
  sim::MakeFile(u"C:\\Data\\sub\\b.txt");
  sim::SetCurrentFolder(u"C:\\Data\\sub");
  EXPECT_EQ(ErrorOfMove(u"C:\\Data\\sub", u"C:\\Data\\moved"), win::kErrorSharingViolation);
  sim::SetCurrentFolder(u"C:\\");
  EXPECT_EQ(ErrorOfMove(u"C:\\Data", u"C:\\Data\\sub\\inner"), win::kErrorSharingViolation);
  EXPECT_TRUE(sim::PathExists(u"C:\\Data\\sub\\b.txt"));
}

// The running program's path is on the default machine. Deleting it fails, renaming it succeeds,
// and the renamed file still cannot be deleted.
TEST_F(SimFileMoves, TheRunningProgramCanBeRenamedButNotDeleted) {
  const std::u16string exe = u"C:\\Program Files (x86)\\Norvex\\uninstall.exe";
  EXPECT_FALSE(platform::RemoveFileAt(exe.c_str()));
  EXPECT_EQ(ErrorOfMove(exe.c_str(), (exe + u".0.tmp").c_str()), 0u);
  EXPECT_FALSE(platform::RemoveFileAt((exe + u".0.tmp").c_str())) << "still the running image";
}

// Without administrator rights, scheduling a move fails with access denied and nothing is queued.
TEST_F(SimFileMoves, SchedulingNeedsTheRightsToTheMachinesKeys) {
  sim::machine().administrator = false;
  platform::SetLastErrorCode(0);
  EXPECT_FALSE(platform::MovePathAtRestart(u"C:\\x.txt", nullptr));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
}

// Entries keep the order they were added in, and a null target is recorded as an empty string.
TEST_F(SimFileMoves, SchedulingKeepsWhatWasThereAndAddsInOrder) {
  EXPECT_TRUE(platform::MovePathAtRestart(u"C:\\a.txt", nullptr));
  EXPECT_TRUE(platform::MovePathAtRestart(u"C:\\b.txt", u"C:\\c.txt"));
  EXPECT_TRUE(platform::MovePathAtRestart(u"C:\\d", nullptr));
  EXPECT_EQ(sim::PendingRestartMoves(),
            (std::vector<sim::RestartMove>{{u"C:\\a.txt", u""}, {u"C:\\b.txt", u"C:\\c.txt"}, {u"C:\\d", u""}}));
}

// Each line is resolved as a program path or not found. A quoted path with arguments, an unquoted
// path with spaces, a path missing .exe and bare names found under system32 all resolve. A folder,
// an empty quoted name and an empty line fail with ERROR_FILE_NOT_FOUND.
TEST_F(SimFileMoves, AProgramIsFoundAsCreateProcessLooksForIt) {
  sim::MakeFile(u"C:\\Program Files\\Tool\\tool.exe");
  sim::MakeFile(u"C:\\windows\\system32\\helper.exe");
  struct Case {
    const char16_t* line;
    const char16_t* program;  // empty: not found
  } cases[] = {
      {u"\"C:\\Program Files\\Tool\\tool.exe\" /x", u"C:\\Program Files\\Tool\\tool.exe"},
      {u"C:\\Program Files\\Tool\\tool.exe /x", u"C:\\Program Files\\Tool\\tool.exe"},
      {u"C:\\Program Files\\Tool\\tool /x", u"C:\\Program Files\\Tool\\tool.exe"},
      {u"helper arg", u"C:\\windows\\system32\\helper.exe"},
      {u"cmd /c x", u"C:\\windows\\system32\\cmd.exe"},
      {u"C:\\Program Files\\Tool", u""},
      {u"\"\" /c x", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    sim::machine().startedProcesses.clear();
    std::u16string program = c.program;
    EXPECT_EQ(ErrorOfStart(c.line), program.empty() ? win::kErrorFileNotFound : 0u) << Utf8(c.line);
    // The program is compared only when exactly one process was started, so a failed start adds no
    // second failure here.
    if (!program.empty() && sim::machine().startedProcesses.size() == 1) {
      EXPECT_EQ(sim::machine().startedProcesses[0].program, program) << Utf8(c.line);
    }
  }
}
