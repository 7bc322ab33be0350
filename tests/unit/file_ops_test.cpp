#include "common/file_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

using FileOps = FreshProcess;

TEST_F(FileOps, MakeDirCodes) {
  sim::MakeFolder(u"C:\\have");
  sim::MakeFile(u"C:\\file.txt");
  // Done for a new folder; error where the name already exists in any case or is taken by a file;
  // bad path where the parent folder or the drive is missing or the parent is a file; the dotted
  // name is made once and then exists.
  struct Case {
    const char16_t* path;
    MakeDirResult result;
  } cases[] = {
      {u"C:\\new", kMakeDirDone},
      {u"C:\\have", kMakeDirError},
      {u"C:\\HAVE", kMakeDirError},      // names ignore case
      {u"C:\\file.txt", kMakeDirError},  // taken by a file
      {u"C:\\missing\\child", kMakeDirBadPath},
      {u"C:\\file.txt\\child", kMakeDirBadPath},
      {u"Q:\\x", kMakeDirBadPath},  // no such drive
      {u"", kMakeDirBadPath},
      {u"C:\\new\\dotted.", kMakeDirDone},
      {u"C:\\new\\dotted.", kMakeDirError},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeDir(c.path), c.result) << Utf8(c.path);
  // The trailing dot survives in the folder's name.
  EXPECT_EQ(sim::FolderNames(u"C:\\new"), std::vector<std::u16string>{u"dotted."});
}

TEST_F(FileOps, MakeDirOfANameEndingInADotNeverTriesItPlainly) {
  // Plainly, "x." would make "x".
  EXPECT_EQ(MakeDir(u"C:\\x."), kMakeDirDone);
  // A name ending in a dot is made in long form only, with one CreateDirectoryW call, so no folder
  // without the dot appears.
  EXPECT_EQ(sim::CountCalls("CreateDirectoryW"), 1u);
  EXPECT_FALSE(sim::PathExists(u"C:\\x"));
  EXPECT_TRUE(sim::PathExists(u"\\\\?\\C:\\x."));
  // An existing "x" does not count as "x. " existing, though a plain test would say so.
  sim::MakeFolder(u"C:\\y");
  EXPECT_EQ(MakeDir(u"C:\\y "), kMakeDirError);
}

TEST_F(FileOps, MakeDirIsOneLevelOnly) {
  // Missing parents are not made: the result is a bad path and C:\a stays absent.
  EXPECT_EQ(MakeDir(u"C:\\a\\b\\c"), kMakeDirBadPath);
  EXPECT_FALSE(sim::PathExists(u"C:\\a"));
}

TEST_F(FileOps, AttributesAndExistence) {
  sim::MakeFile(u"C:\\f.txt", "", win::kFileAttributeHidden | win::kFileAttributeReadonly);
  sim::MakeFolder(u"C:\\d");
  EXPECT_EQ(GetAttributes(u"C:\\f.txt"), win::kFileAttributeHidden | win::kFileAttributeReadonly);
  // Lower case and forward slashes still find the folder.
  EXPECT_EQ(GetAttributes(u"c:/D"), win::kFileAttributeDirectory);
  EXPECT_TRUE(FileExists(u"C:\\d"));  // folders too
  // Calls are counted from here to see which lookups retry in long form.
  size_t asked = sim::CountCalls("GetFileAttributesW");
  EXPECT_EQ(GetAttributes(u"C:\\nope.txt"), win::kInvalidFileAttributes);
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  EXPECT_EQ(sim::CountCalls("GetFileAttributesW"), asked + 1);  // the long form names the same
  // A name ending in a dot is asked plainly and then in long form, two calls where a plain name
  // costs one.
  EXPECT_EQ(GetAttributes(u"C:\\nope."), win::kInvalidFileAttributes);
  EXPECT_EQ(sim::CountCalls("GetFileAttributesW"), asked + 3);  // plainly, then in long form
  // A missing folder in the path gives kErrorPathNotFound rather than file-not-found.
  EXPECT_FALSE(FileExists(u"C:\\nope\\x"));
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
}

TEST_F(FileOps, RemoveFileLeavesWhatItCannotDelete) {
  sim::MakeFile(u"C:\\ro.txt", "", win::kFileAttributeReadonly);
  sim::MakeFile(u"C:\\busy.txt");
  sim::OpenElsewhere(u"C:\\busy.txt", win::kGenericRead,
                     win::kFileShareRead | win::kFileShareWrite);
  sim::MakeFile(u"C:\\free.txt");
  sim::OpenElsewhere(u"C:\\free.txt", win::kGenericRead,
                     win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete);
  // Read-only files, a file held elsewhere without delete sharing, the running executable and a
  // folder all stay, each with the error shown; a missing file reports not found; only the file
  // whose opener shares deletion is removed.
  struct Case {
    const char16_t* path;
    bool removed;
    uint32_t error;
  } cases[] = {
      {u"C:\\ro.txt", false, win::kErrorAccessDenied},
      {u"C:\\busy.txt", false, win::kErrorSharingViolation},
      {u"C:\\Program Files (x86)\\Norvex\\uninstall.exe", false, win::kErrorAccessDenied},
      {u"C:\\windows", false, win::kErrorAccessDenied},
      {u"C:\\gone.txt", false, win::kErrorFileNotFound},
      {u"C:\\free.txt", true, 0},  // its opener allowed deletion
  };
  for (const auto& c : cases) {
    // Cleared first so a successful removal can be seen to leave 0.
    platform::SetLastErrorCode(0);
    EXPECT_EQ(RemoveFile(c.path), c.removed) << Utf8(c.path);
    EXPECT_EQ(platform::LastError(), c.error) << Utf8(c.path);
    // A path still exists afterwards unless it was removed or was never there.
    EXPECT_EQ(sim::PathExists(c.path), !c.removed && c.error != win::kErrorFileNotFound);
  }
}

TEST_F(FileOps, FreeSpaceBelievesNoQuotaAboveTheVolume) {
  sim::AddDrive(u'D');
  sim::MakeFolder(u"D:\\work");
  // GetFreeSpace returns the caller's free space unless it exceeds the volume's, compared by high
  // 32-bit halves only: (5 << 32) + 1 against 5 << 32 has equal high halves of 5 and is believed,
  // while 6 << 32 against 5 << 32 gives 0.
  struct Case {
    uint64_t freeToCaller, totalFree;
    uint64_t expected;
  } cases[] = {
      {5ull << 30, 5ull << 30, 5ull << 30},
      {1ull << 30, 5ull << 30, 1ull << 30},                // a quota below the volume's space
      {(5ull << 32) + 1, (5ull << 32), (5ull << 32) + 1},  // same high halves
      {6ull << 32, 5ull << 32, 0},                         // more than the volume has free
  };
  for (const auto& c : cases) {
    sim::SetDiskSpace(u'D', c.freeToCaller, 1ull << 40, c.totalFree);
    EXPECT_EQ(GetFreeSpace(u"D:\\work\\f.txt"), c.expected) << c.freeToCaller;
  }
  // A folder that does not exist, or a failing GetDiskFreeSpaceExW, gives 0.
  EXPECT_EQ(GetFreeSpace(u"D:\\nope\\f.txt"), 0u);
  sim::FailCall("GetDiskFreeSpaceExW", win::kErrorAccessDenied);
  EXPECT_EQ(GetFreeSpace(u"D:\\work\\f.txt"), 0u);
}

TEST_F(FileOps, FreeSpaceOfABareNameIsThatOfTheCurrentDrive) {
  sim::AddDrive(u'D', 123456);
  sim::MakeFolder(u"D:\\work");
  sim::SetCurrentFolder(u"D:\\work");
  // A name with no drive takes the drive of the current folder, D here, while an explicit C: gets
  // the default simulated space.
  EXPECT_EQ(GetFreeSpace(u"f.txt"), 123456u);
  EXPECT_EQ(GetFreeSpace(u"C:\\f.txt"), sim::kDefaultFreeBytes);
}

TEST_F(FileOps, StreamsWriteBackWhenClosed) {
  // The file appears as soon as the stream opens, and its bytes arrive only when CloseStream
  // writes them back.
  std::FILE* out = OpenStream(u"C:\\list.txt", u"wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(sim::FileContent(u"C:\\list.txt"), "");  // made at once, filled on closing
  ASSERT_GE(std::fputs("a\r\nb\r\n", out), 0);
  EXPECT_EQ(sim::OpenStreams(), 1u);
  EXPECT_EQ(CloseStream(out), 0);
  EXPECT_EQ(sim::OpenStreams(), 0u);
  EXPECT_EQ(sim::FileContent(u"C:\\list.txt"), "a\r\nb\r\n");

  // Append mode keeps what the first stream wrote.
  std::FILE* more = OpenStream(u"C:\\list.txt", u"ab");
  ASSERT_NE(more, nullptr);
  ASSERT_GE(std::fputs("c\r\n", more), 0);
  EXPECT_EQ(CloseStream(more), 0);
  EXPECT_EQ(sim::FileContent(u"C:\\list.txt"), "a\r\nb\r\nc\r\n");

  // The upper-case name opens the same file; while it is open, RemoveFile fails with a sharing
  // violation because the stream does not share deletion.
  std::FILE* in = OpenStream(u"C:\\LIST.TXT", u"rb");
  ASSERT_NE(in, nullptr);
  char line[8];
  ASSERT_NE(std::fgets(line, sizeof(line), in), nullptr);
  EXPECT_STREQ(line, "a\r\n");
  EXPECT_FALSE(RemoveFile(u"C:\\list.txt"));  // open, though shared for reading and writing
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
  EXPECT_EQ(CloseStream(in), 0);
  // Closing the stream also releases its file handle.
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}

TEST_F(FileOps, StreamsThatCannotOpen) {
  // Each failing open returns null: a missing file to read, a missing folder, an unknown mode, a
  // file held for writing with no sharing, and a failed _wfsopen.
  EXPECT_EQ(OpenStream(u"C:\\missing.txt", u"rb"), nullptr);
  EXPECT_EQ(OpenStream(u"C:\\nope\\new.txt", u"wb"), nullptr);
  EXPECT_EQ(OpenStream(u"C:\\x.txt", u"q"), nullptr);
  sim::MakeFile(u"C:\\held.txt");
  sim::OpenElsewhere(u"C:\\held.txt", win::kGenericWrite, 0);
  EXPECT_EQ(OpenStream(u"C:\\held.txt", u"rb"), nullptr);
  sim::FailCall("_wfsopen", win::kErrorAccessDenied);
  EXPECT_EQ(OpenStream(u"C:\\new.txt", u"wb"), nullptr);
  // A failed open for writing leaves no file behind, and no stream or handle stays open.
  EXPECT_FALSE(sim::PathExists(u"C:\\new.txt"));
  EXPECT_EQ(sim::OpenStreams(), 0u);
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}
