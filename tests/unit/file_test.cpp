#include "common/file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_handler.h"
#include "common/file_ops.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
class Files : public FreshProcess {
 protected:
  // Each test starts with C:\data present, the folder In joins names onto.
  void SetUp() override {
    FreshProcess::SetUp();
    sim::MakeFolder(kFolder);
  }
  static constexpr const char16_t* kFolder = u"C:\\data";
  std::u16string In(std::u16string_view name) {
    return std::u16string(kFolder) + u"\\" + std::u16string(name);
  }
};

// A path of about `length` characters below C:\data, its folders made.
std::u16string DeepPath(size_t length) {
  // Adds 51-character steps, a backslash and 50 'd', while another still leaves room, then fills
  // with 'f' to exactly length: for 300, the folders end at 7 + 5 × 51 = 262 characters and the
  // file name takes 300 − 262 − 1 = 37.
  std::u16string path = u"C:\\data";
  while (path.size() + 51 < length) path += u"\\" + std::u16string(50, u'd');
  sim::MakeFolder(path);
  return path + u"\\" + std::u16string(length - path.size() - 1, u'f');
}

std::vector<int> MessageCodes() {
  // Only the codes, in the order the messages were sent.
  std::vector<int> codes;
  for (const auto& m : SentMessages()) codes.push_back(m.code);
  return codes;
}
}  // namespace

TEST_F(Files, ACreatedFileDestroyedUnclosedLeavesNothing) {
  // A file made by Create and destroyed without Close is deleted and its handle closed; once
  // closed it stays, and a file only opened is merely closed.
  std::u16string path = In(u"partial.tmp");
  {
    File f;
    ASSERT_TRUE(f.Create(path.c_str(), 0));
    ASSERT_TRUE(f.Write("half", 4));
  }
  EXPECT_FALSE(sim::PathExists(path));
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
  {
    File f;  // a closed one stays
    ASSERT_TRUE(f.Create(path.c_str(), 0));
    ASSERT_TRUE(f.Close());
  }
  EXPECT_TRUE(sim::PathExists(path));
  {
    File f;  // and an opened one is only closed
    ASSERT_TRUE(f.Open(path.c_str(), 0));
  }
  EXPECT_TRUE(sim::PathExists(path));
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}

TEST_F(Files, CreateOfANameEndingInADotGoesStraightToTheLongForm) {
  // The name ending in a dot goes to the long form on the first and only CreateFileW call, while
  // FileName keeps the plain name.
  std::u16string path = In(u"name.");
  File f;
  ASSERT_TRUE(f.Create(path.c_str(), 0));
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 1u);
  EXPECT_EQ(sim::FolderNames(kFolder), std::vector<std::u16string>{u"name."});
  EXPECT_EQ(Text(f.FileName), path);  // the name as passed
  ASSERT_TRUE(f.Write("x", 1));
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(sim::FileContent(u"\\\\?\\" + path), "x");
}

TEST_F(Files, AnUnclosedFileEndingInADotTakesOnlyItselfAway) {
  // Deleting the unclosed x. must not remove the separate file x, whose content stays.
  sim::MakeFile(In(u"x"), "other");
  {
    File f;
    ASSERT_TRUE(f.Create(In(u"x.").c_str(), 0));
    ASSERT_TRUE(f.Write("half", 4));
  }
  EXPECT_EQ(sim::FolderNames(kFolder), std::vector<std::u16string>{u"x"});
  EXPECT_EQ(sim::FileContent(In(u"x")), "other");
}

TEST_F(Files, CreateThatFailsStillNamesTheFile) {
  std::u16string path = In(u"missing\\f.txt");
  File f;
  // A failed Create still sets FileName and NewFile and leaves the file unopened.
  EXPECT_FALSE(f.Create(path.c_str(), kFileCreateShareRead));
  EXPECT_TRUE(f.NewFile);
  EXPECT_EQ(Text(f.FileName), path);
  EXPECT_FALSE(f.IsOpened());
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 1u);  // the long form would name the same file
}

TEST_F(Files, OpenOrCreateOnAnOpenFileClosesItFirst) {
  sim::MakeFile(In(u"a.txt"), "a");
  sim::MakeFile(In(u"b.txt"), "b");
  File f;
  ASSERT_TRUE(f.Open(In(u"a.txt").c_str(), 0));
  // Opening again closes a.txt first, so one handle stays open; closing the opened b.txt before
  // Create does not delete it.
  ASSERT_TRUE(f.Open(In(u"b.txt").c_str(), 0));
  EXPECT_EQ(sim::OpenFileHandles(), 1u);
  EXPECT_EQ(Text(f.FileName), In(u"b.txt"));
  ASSERT_TRUE(f.Create(In(u"c.txt").c_str(), 0));
  EXPECT_EQ(sim::OpenFileHandles(), 1u);
  EXPECT_TRUE(sim::PathExists(In(u"b.txt")));
}

TEST_F(Files, WriteOfNothingSucceedsWithoutACall) {
  File f;
  ASSERT_TRUE(f.Create(In(u"empty").c_str(), 0));
  // Zero-byte writes return true without any simulated call, opened or not.
  size_t calls = sim::CallLog().size();
  EXPECT_TRUE(f.Write(nullptr, 0));
  File closed;
  EXPECT_TRUE(closed.Write("x", 0));
  EXPECT_EQ(sim::CallLog().size(), calls);
}

TEST_F(Files, ReadsThatFailAreRetriedInSmallerPieces) {
  // A character device failing with access denied or lock violation, or a pipe failing with access
  // denied, retries a request above 20,000 bytes as 20,000; on disk only a lock violation retries,
  // a request above 32,768 as 32,768; every other case returns 0 and sets ReadFailed.
  struct Case {
    const char* what;
    uint32_t type, error, asked, got;
  } cases[] = {
      {"character device", win::kFileTypeChar, win::kErrorAccessDenied, 50000, 20000},
      {"pipe", win::kFileTypePipe, win::kErrorAccessDenied, 20001, 20000},
      {"device, lock violation too", win::kFileTypeChar, win::kErrorLockViolation, 50000, 20000},
      {"device, small read", win::kFileTypeChar, win::kErrorLockViolation, 20000, 0},
      {"locked region", win::kFileTypeDisk, win::kErrorLockViolation, 50000, 32768},
      {"locked, small read", win::kFileTypeDisk, win::kErrorLockViolation, 32768, 0},
      {"disk, other error", win::kFileTypeDisk, win::kErrorAccessDenied, 50000, 0},
  };
  std::string content(100000, 'z');
  std::vector<char> buffer(100000);
  for (const auto& c : cases) {
    // Resets the machine and process state so each case's ReadFile count starts at zero.
    sim::Reset();
    ResetProcessState();
    sim::MakeFile(u"C:\\in.bin", content);
    sim::SetFileType(u"C:\\in.bin", c.type);
    File f;
    ASSERT_TRUE(f.Open(u"C:\\in.bin", 0));
    sim::FailCall("ReadFile", c.error);
    EXPECT_EQ(f.Read(buffer.data(), c.asked), c.got) << c.what;
    EXPECT_EQ(f.ReadFailed, c.got == 0) << c.what;
    EXPECT_EQ(sim::CountCalls("ReadFile"), c.got ? 2u : 1u) << c.what;
    // The failed read moved nothing and the retry read from the start: reading carries on.
    if (c.got) {
      // The rest of the 100,000 bytes follows: 80,000 after the device retries, 67,232 after the
      // locked disk.
      EXPECT_EQ(f.Read(buffer.data(), 100000), 100000 - c.got) << c.what;
    }
  }
}

TEST_F(Files, AfterAReadErrorReadingStaysOverUntilTheNextOpen) {
  sim::MakeFile(In(u"r.bin"), "0123456789");
  File f;
  ASSERT_TRUE(f.Open(In(u"r.bin").c_str(), 0));
  sim::FailCall("ReadFile", win::kErrorAccessDenied);
  char buffer[16];
  // After a failed read, further reads return 0 without calling ReadFile until Open resets
  // ReadFailed.
  EXPECT_EQ(f.Read(buffer, 4), 0u);
  EXPECT_TRUE(f.ReadFailed);
  size_t reads = sim::CountCalls("ReadFile");
  EXPECT_EQ(f.Read(buffer, 4), 0u);
  EXPECT_EQ(sim::CountCalls("ReadFile"), reads);  // not even tried
  ASSERT_TRUE(f.Open(In(u"r.bin").c_str(), 0));
  EXPECT_FALSE(f.ReadFailed);
  EXPECT_EQ(f.Read(buffer, 16), 10u);
  EXPECT_TRUE(SentMessages().empty());  // a read error sends no message
}

TEST_F(Files, AFailedWriteNearFourGiBReportsTheFileSizeLimit) {
  // A failed write reports the size limit when position plus count passes 0x100000000 and the
  // start is less than count past it: 0xFFFFFF00 + 0x200 reaches 0x100000100, and 0x100000100
  // starts only 0x100 past; 0xFFFFFDFF + 0x200 reaches only 0xFFFFFFFF, and 0x100001000 starts
  // 0x1000 past; with just 0x200 bytes free, as many as the write, nothing is reported.
  struct Case {
    int64_t position;
    uint32_t count;
    uint64_t freeSpace;
    bool reported;
  } cases[] = {
      {0xFFFFFF00, 0x200, 1ull << 40, true},
      {0xFFFFFDFF, 0x200, 1ull << 40, false},  // ends at the last byte below 4 GiB
      {0x100000100, 0x200, 1ull << 40, true},  // already past, by less than the count
      {0x100001000, 0x200, 1ull << 40, false},
      {0x1000, 0x200, 1ull << 40, false},
      {0xFFFFFF00, 0x200, 0x200, false},  // a full disk, not a size limit
  };
  for (const auto& c : cases) {
    sim::Reset();
    ResetProcessState();
    // Free space is set per case, since it decides whether the limit is reported.
    sim::SetDiskSpace(u'C', c.freeSpace, 1ull << 41, c.freeSpace);
    File f;
    ASSERT_TRUE(f.Create(u"C:\\big.bin", 0));
    f.Seek(c.position, SeekOrigin::Begin);
    sim::FailCall("WriteFile", win::kErrorDiskFull);
    std::vector<char> bytes(c.count, 'b');
    EXPECT_FALSE(f.Write(bytes.data(), c.count)) << std::hex << c.position;
    EXPECT_EQ(platform::LastError(), win::kErrorDiskFull);  // the write's own error, kept
    std::vector<int> expected;
    if (c.reported) expected.push_back(kMessageFileTooLarge);
    EXPECT_EQ(MessageCodes(), expected) << std::hex << c.position;
    if (c.reported) {
      // The message names the file.
      EXPECT_EQ(SentMessages()[0].args[0], u"C:\\big.bin");
    }
  }
}

TEST_F(Files, AFailedCloseIsReported) {
  File f;
  ASSERT_TRUE(f.Create(In(u"c.txt").c_str(), 0));
  // A failing CloseHandle is reported with the file name, yet the file counts as closed and a
  // second Close succeeds.
  sim::FailCall("CloseHandle", win::kErrorInvalidHandle);
  EXPECT_FALSE(f.Close());
  EXPECT_FALSE(f.IsOpened());
  ASSERT_EQ(MessageCodes(), std::vector<int>{kMessageCloseError});
  EXPECT_EQ(SentMessages()[0].args[0], In(u"c.txt"));
  EXPECT_TRUE(f.Close());  // now it is closed
}

TEST_F(Files, TellAndSeekWithoutAFile) {
  File f;
  // Without a file, Seek makes no call, Tell gives -1, and one seek-error message is sent in all.
  f.Seek(10, SeekOrigin::Begin);
  EXPECT_TRUE(sim::CallLog().empty());  // nothing happens
  EXPECT_EQ(f.Tell(), -1);
  EXPECT_EQ(MessageCodes(), std::vector<int>{kMessageSeekError});
}

TEST_F(Files, PositionsBeyond32Bits) {
  File f;
  ASSERT_TRUE(f.Create(In(u"sparse").c_str(), 0));
  // Positions past 32 bits round-trip through Seek and Tell.
  f.Seek(0x123456789, SeekOrigin::Begin);
  EXPECT_EQ(f.Tell(), 0x123456789);
  // A low half of 0xFFFFFFFF is a position, whatever error was left from before.
  platform::SetLastErrorCode(win::kErrorAccessDenied);
  f.Seek(0xFFFFFFFF, SeekOrigin::Begin);
  platform::SetLastErrorCode(win::kErrorAccessDenied);
  EXPECT_EQ(f.Tell(), 0xFFFFFFFF);
  // Seeking back by 0xFFFFFFFF from 0xFFFFFFFF lands on 0, with no message sent throughout.
  f.Seek(-int64_t(0xFFFFFFFF), SeekOrigin::Current);
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_TRUE(SentMessages().empty());
}

TEST_F(Files, SeekFromTheEndPutsThePositionBackWhenItFails) {
  sim::MakeFile(In(u"ten"), "0123456789");
  File f;
  ASSERT_TRUE(f.Open(In(u"ten").c_str(), 0));
  f.Seek(3, SeekOrigin::Begin);
  // 10 − 11 would put the position at −1, so the seek fails with a message and the position goes
  // back to 3; −4 from the end then lands on index 6, the character '6'.
  f.Seek(-11, SeekOrigin::End);
  EXPECT_EQ(MessageCodes(), std::vector<int>{kMessageSeekError});
  EXPECT_EQ(f.Tell(), 3);
  f.Seek(-4, SeekOrigin::End);
  char c;
  ASSERT_EQ(f.Read(&c, 1), 1u);
  EXPECT_EQ(c, '6');
}

TEST_F(Files, APlainPathPastTheLimitIsRetriedInItsLongForm) {
  // Past the 260-character plain limit the plain call reports kErrorPathNotFound, while the long
  // form finds the file.
  sim::SetPlainPathLimit(260);  // Windows without long-path support
  std::u16string path = DeepPath(300);
  ASSERT_TRUE(sim::MakeFile(path, "deep"));

  EXPECT_EQ(platform::AttributesOf(path.c_str()), win::kInvalidFileAttributes);
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
  EXPECT_EQ(platform::AttributesOf((u"\\\\?\\" + path).c_str()) & win::kFileAttributeDirectory, 0u);

  File f;
  ASSERT_TRUE(f.Open(path.c_str(), 0));
  // Open tries plainly and then in long form, two CreateFileW calls; RemoveFile likewise takes two
  // DeleteFileW calls, and MakeDir and Create reach the deep folder too.
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 2u);
  char buffer[8];
  EXPECT_EQ(f.Read(buffer, 8), 4u);
  f.Close();
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_TRUE(RemoveFile(path.c_str()));
  EXPECT_EQ(sim::CountCalls("DeleteFileW"), 2u);
  EXPECT_FALSE(sim::PathExists(path));
  std::u16string folder = path + u"-dir";
  EXPECT_EQ(MakeDir(folder.c_str()), kMakeDirDone);
  EXPECT_TRUE(sim::PathExists(folder));
  File made;
  EXPECT_TRUE(made.Create((folder + u"\\new.txt").c_str(), 0));
}

TEST_F(Files, WithoutALongFormTheFirstAnswerStands) {
  sim::SetPlainPathLimit(260);
  // 3 + 2,045 = 2,048 characters leave no room for the long prefix, so Open makes only its plain
  // call and the plain error stays.
  std::u16string path = u"C:\\" + std::u16string(2045, u'x');  // too long for a long form
  File f;
  EXPECT_FALSE(f.Open(path.c_str(), 0));
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 1u);
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
  // The trailing dot sends Create straight to the long form, which does not fit, so no CreateFileW
  // call is made.
  EXPECT_FALSE(f.Create((path + u".").c_str(), 0));  // nothing to try at all
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 1u);
}

TEST_F(Files, OpenAsksForReadingAndTheSharingItsModeAllows) {
  sim::MakeFile(In(u"s.txt"), "s");
  // The other opener writes, so an Open that shares only reading fails, while one with
  // kFileOpenShareWrite succeeds.
  sim::OpenElsewhere(In(u"s.txt"), win::kGenericWrite, win::kFileShareRead | win::kFileShareWrite);
  File plain;
  EXPECT_FALSE(plain.Open(In(u"s.txt").c_str(), 0));  // the other side writes
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
  EXPECT_EQ(sim::CountCalls("CreateFileW"), 1u);  // the long form would name the same file
  File sharing;
  EXPECT_TRUE(sharing.Open(In(u"s.txt").c_str(), kFileOpenShareWrite));
  sim::CloseElsewhere(In(u"s.txt"));
  // Create fails because the other opener shares only reading, which rules out the writing Create
  // asks for, even with kFileCreateShareRead.
  sim::OpenElsewhere(In(u"s.txt"), win::kGenericRead, win::kFileShareRead);
  File creator;
  EXPECT_FALSE(creator.Create(In(u"s.txt").c_str(), kFileCreateShareRead));
}
