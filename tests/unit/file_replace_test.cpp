// Rewriting a whole file in place with a backup beside it, and the simulated move where the
// simulation models Windows rather than the Wine test machine.
#include "common/file_replace.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_replace.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"

namespace {
constexpr std::u16string_view kFolder = u"C:\\data";

// Joins a name onto kFolder with a backslash.
std::u16string In(std::u16string_view name) { return std::u16string(kFolder) + u"\\" + std::u16string(name); }

// Rewrites path through ReplaceFileContents with a writer that writes all of bytes and reports
// what Write returns; tempName is the backup's name, new.tmp unless a test passes another.
bool Replace(const std::u16string& path, std::string_view bytes, const WChar* tempName = u"new.tmp") {
  return ReplaceFileContents(path.c_str(), tempName,
                             [&](File& file) { return file.Write(bytes.data(), uint32_t(bytes.size())); });
}

// Clears the last error first, so a successful move reads 0 and a refused one reads the error the
// move left.
uint32_t MoveError(const std::u16string& source, const std::u16string& target) {
  platform::SetLastErrorCode(0);
  return platform::MoveFileReplacing(source.c_str(), target.c_str()) ? 0 : platform::LastError();
}

using FileReplace = FreshProcess;
}  // namespace

TEST_F(FileReplace, TheFileGetsExactlyTheNewBytes) {
  ASSERT_TRUE(sim::MakeFile(In(u"a.ini"), "a much longer old content"));
  // Nine bytes with an embedded NUL replace a longer content, and nothing of the old tail remains.
  EXPECT_TRUE(Replace(In(u"a.ini"), std::string("new\0bytes", 9)));
  EXPECT_EQ(sim::FileContent(In(u"a.ini")), std::string("new\0bytes", 9));
  EXPECT_TRUE(Replace(In(u"b.ini"), "")) << "a missing file is made";
  EXPECT_EQ(sim::FileContent(In(u"b.ini")), "");
  // No backup or temporary file is left in the folder after success.
  EXPECT_EQ(sim::FolderNames(kFolder), (std::vector<std::u16string>{u"a.ini", u"b.ini"}));
}

TEST_F(FileReplace, NothingIsWrittenWhereTheFileCannotBeReplaced) {
  ASSERT_TRUE(sim::MakeFile(In(u"locked.ini"), "old"));
  sim::SetPathAttributes(In(u"locked.ini"), win::kFileAttributeReadonly);
  // A read-only file and a folder of that name are both refused before anything is opened: no
  // CreateFileW call at all and the old content kept.
  EXPECT_FALSE(Replace(In(u"locked.ini"), "new"));
  ASSERT_TRUE(sim::MakeFolder(In(u"folder.ini")));
  EXPECT_FALSE(Replace(In(u"folder.ini"), "new"));
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 0u);
  EXPECT_EQ(sim::FileContent(In(u"locked.ini")), "old");
}

TEST_F(FileReplace, ATemporaryNameThatDoesNotFitIsNotCut) {
  std::u16string folder = u"C:\\";
  while (folder.size() < 1900) folder += std::u16string(200, u'f') + u"\\";
  std::u16string path = folder + u"a.ini";
  ASSERT_TRUE(sim::MakeFile(path, "old"));
  // With the folder, 2,047 characters and the terminator fill a path; one more is cut.
  std::u16string longest(2047 - folder.size(), u't'), tooLong = longest + u"t";
  EXPECT_FALSE(Replace(path, "new", tooLong.c_str()));
  EXPECT_EQ(sim::FileContent(path), "old");
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 0u);
  EXPECT_TRUE(Replace(path, "new", longest.c_str()));
  EXPECT_EQ(sim::FileContent(path), "new");
}

TEST_F(FileReplace, AWriterThatFailsLeavesTheOldFile) {
  ASSERT_TRUE(sim::MakeFile(In(u"a.ini"), "old"));
  // A writer that writes part and then fails leaves the original bytes and no leftover file.
  EXPECT_FALSE(ReplaceFileContents(In(u"a.ini").c_str(), u"new.tmp", [](File& file) {
    file.Write("partly", 6);
    return false;
  }));
  EXPECT_EQ(sim::FileContent(In(u"a.ini")), "old");
  EXPECT_EQ(sim::FolderNames(kFolder), (std::vector<std::u16string>{u"a.ini"}));
}

TEST_F(FileReplace, AFileOfTheBackupsNameIsNeverOverwritten) {
  ASSERT_TRUE(sim::MakeFile(In(u"a.ini"), "old"));
  ASSERT_TRUE(sim::MakeFile(In(u"new.tmp"), "someone's"));
  ASSERT_TRUE(sim::MakeFile(In(u"new1.tmp"), "another's"));
  // With new.tmp and new1.tmp taken, the replacement leaves both untouched and nothing of its own
  // remains afterwards.
  EXPECT_TRUE(Replace(In(u"a.ini"), "new"));
  EXPECT_EQ(sim::FileContent(In(u"a.ini")), "new");
  EXPECT_EQ(sim::FileContent(In(u"new.tmp")), "someone's");
  EXPECT_EQ(sim::FileContent(In(u"new1.tmp")), "another's");
  EXPECT_EQ(sim::FolderNames(kFolder), (std::vector<std::u16string>{u"a.ini", u"new.tmp", u"new1.tmp"}));
  // The backup is a copy made before rewriting: when CopyFileW fails, the file is not touched.
  sim::FailCall("CopyFileW", win::kErrorAccessDenied);
  EXPECT_FALSE(Replace(In(u"a.ini"), "newer")) << "no backup, no rewrite";
  EXPECT_EQ(sim::FileContent(In(u"a.ini")), "new");
}

TEST_F(FileReplace, WhenEvenTheOldContentsCannotBeWrittenBackTheBackupStays) {
  ASSERT_TRUE(sim::MakeFile(In(u"a.ini"), "old"));
  // Writes keep failing, including the one that would put the old bytes back, so the replacement
  // fails and the backup under new.tmp keeps the old content.
  sim::FailCall("WriteFile", win::kErrorDiskFull, 0, -1);
  EXPECT_FALSE(Replace(In(u"a.ini"), "new"));
  EXPECT_EQ(sim::FileContent(In(u"new.tmp")), "old");
}

TEST_F(FileReplace, HiddenAndSystemMarksCarryOver) {
  ASSERT_TRUE(sim::MakeFile(In(u"a.ini"), "old"));
  sim::SetPathAttributes(In(u"a.ini"), win::kFileAttributeHidden | win::kFileAttributeSystem);
  EXPECT_TRUE(Replace(In(u"a.ini"), "new"));
  // Hidden and system marks of the old file are set again on the rewritten one.
  EXPECT_EQ(sim::PathAttributes(In(u"a.ini")) & (win::kFileAttributeHidden | win::kFileAttributeSystem),
            win::kFileAttributeHidden | win::kFileAttributeSystem);
}

TEST_F(FileReplace, TheSimulatedMoveRefusesWhatWindowsRefuses) {
  ASSERT_TRUE(sim::MakeFile(In(u"new.tmp"), "new"));
  ASSERT_TRUE(sim::MakeFile(In(u"old.ini"), "old"));
  sim::SetPathAttributes(In(u"old.ini"), win::kFileAttributeReadonly);
  // The move is refused for a read-only target, a target marked running and a target on another
  // drive; after these the target still holds its old bytes, and once none applies the move
  // replaces it.
  EXPECT_EQ(MoveError(In(u"new.tmp"), In(u"old.ini")), win::kErrorAccessDenied);
  sim::SetPathAttributes(In(u"old.ini"), 0);
  sim::MarkRunning(In(u"old.ini"));
  EXPECT_EQ(MoveError(In(u"new.tmp"), In(u"old.ini")), win::kErrorAccessDenied);
  sim::MarkRunning(In(u"old.ini"), false);
  sim::AddDrive(u'D');
  EXPECT_EQ(MoveError(In(u"new.tmp"), u"D:\\old.ini"), 17u) << "ERROR_NOT_SAME_DEVICE";
  EXPECT_EQ(sim::FileContent(In(u"old.ini")), "old");
  EXPECT_EQ(MoveError(In(u"new.tmp"), In(u"old.ini")), 0u);
  EXPECT_EQ(sim::FileContent(In(u"old.ini")), "new");
}
