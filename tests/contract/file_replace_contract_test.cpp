// Putting a finished file in place of another, as the settings file is saved.
#include <optional>
#include <string>

#include "common/file.h"
#include "common/file_ops.h"
#include "contract/contract_machine.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
using FileReplaceContract = ScratchContract;

// Clears the last error before the move so that a failure reports this call's own code. It returns
// 0 when the move succeeds and that code otherwise, so each test compares a single number.
uint32_t MoveError(const std::u16string& source, const std::u16string& target) {
  platform::SetLastErrorCode(0);
  return platform::MoveFileReplacing(source.c_str(), target.c_str()) ? 0 : platform::LastError();
}
}  // namespace

// When the target already exists, it ends up holding the source's bytes and the source name is
// gone afterwards, so this is a move and not a copy.
TEST_F(FileReplaceContract, TheNewFileTakesThePlaceOfTheOld) {
  std::u16string source = In(u"Norvex.tmp"), target = In(u"Norvex.ini");
  ASSERT_TRUE(WriteWhole(source, "new contents"));
  ASSERT_TRUE(WriteWhole(target, "old"));
  EXPECT_EQ(MoveError(source, target), 0u);
  EXPECT_EQ(ReadWhole(target), "new contents");
  EXPECT_FALSE(FileExists(source.c_str()));
}

TEST_F(FileReplaceContract, AMissingTargetIsMade) {
  std::u16string source = In(u"a.tmp"), target = In(u"b.ini");
  ASSERT_TRUE(WriteWhole(source, "x"));
  EXPECT_EQ(MoveError(source, target), 0u);
  EXPECT_EQ(ReadWhole(target), "x");
  EXPECT_FALSE(FileExists(source.c_str()));
}

// The old target is made hidden first. After the move the hidden bit reads 0, because the target
// now carries the attributes of the plainly written source.
TEST_F(FileReplaceContract, TheTargetTakesTheSourcesAttributes) {
  std::u16string source = In(u"a.tmp"), target = In(u"b.ini");
  ASSERT_TRUE(WriteWhole(source, "x"));
  ASSERT_TRUE(WriteWhole(target, "old"));
  ASSERT_TRUE(platform::ChangeAttributes(target.c_str(), win::kFileAttributeHidden));
  EXPECT_EQ(MoveError(source, target), 0u);
  EXPECT_EQ(GetAttributes(target.c_str()) & win::kFileAttributeHidden, 0u);
}

TEST_F(FileReplaceContract, FailuresLeaveBothFilesAsTheyWere) {
  std::u16string source = In(u"a.tmp"), target = In(u"b.ini");
  ASSERT_TRUE(WriteWhole(source, "new"));
  ASSERT_TRUE(WriteWhole(target, "old"));
  {
    // The reader of the old file has not allowed it to be deleted.
    File reader;
    // The File is closed when this block ends, so the next failure case finds the target free
    // again.
    ASSERT_TRUE(reader.Open(target.c_str(), 0));
    EXPECT_EQ(MoveError(source, target), win::kErrorAccessDenied);
  }
  {
    File writer;  // the new file still being written
    ASSERT_TRUE(writer.Open(source.c_str(), 0));
    // Here the source is held open by a File, and the move fails with a sharing violation rather
    // than the access denied seen on the held target.
    EXPECT_EQ(MoveError(source, target), win::kErrorSharingViolation);
  }
  // Each later case fails for its own reason: a missing source, a target in a folder that does not
  // exist, and a target that is itself a folder.
  EXPECT_EQ(MoveError(In(u"missing.tmp"), target), win::kErrorFileNotFound);
  EXPECT_EQ(MoveError(source, In(u"no folder\\b.ini")), win::kErrorPathNotFound);
  ASSERT_TRUE(platform::CreateFolder(In(u"folder").c_str()));
  EXPECT_EQ(MoveError(source, In(u"folder")), win::kErrorAccessDenied);
  // Both files still hold what was written before any of the attempts.
  EXPECT_EQ(ReadWhole(source), "new");
  EXPECT_EQ(ReadWhole(target), "old");
}

TEST_F(FileReplaceContract, OpenFilesDecideByTheirSharing) {
  std::u16string source = In(u"a.tmp"), target = In(u"b.ini");
  ASSERT_TRUE(WriteWhole(source, "new"));
  ASSERT_TRUE(WriteWhole(target, "old"));
  // Every sharing flag is granted at once, so the refusal on the held target cannot come from a
  // missing share right.
  constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;
  void* old = platform::OpenFileHandle(target.c_str(), win::kGenericRead, kShareAll, win::kOpenExisting, 0);
  ASSERT_NE(old, platform::kInvalidHandle);
  EXPECT_EQ(MoveError(source, target), win::kErrorAccessDenied) << "an open file is never replaced";
  // The handle is closed before the next move, so that move finds the target free and only the
  // open source is in play.
  platform::CloseFileHandle(old);
  void* moved = platform::OpenFileHandle(source.c_str(), win::kGenericRead, kShareAll, win::kOpenExisting, 0);
  ASSERT_NE(moved, platform::kInvalidHandle);
  EXPECT_EQ(MoveError(source, target), 0u) << "a file open with delete sharing can be moved";
  platform::CloseFileHandle(moved);
  EXPECT_EQ(ReadWhole(target), "new");
}

TEST_F(FileReplaceContract, WrittenDataIsFlushedThroughAWriteHandleOnly) {
  std::u16string path = In(u"flush.bin");
  File out;
  ASSERT_TRUE(out.Create(path.c_str(), kFileCreateShareRead));
  ASSERT_TRUE(out.Write("abc", 3));
  EXPECT_TRUE(platform::FlushFileToDisk(out.Handle));
  ASSERT_TRUE(out.Close());
  File in;
  ASSERT_TRUE(in.Open(path.c_str(), 0));
  // Cleared so that the access-denied check below sees only the flush made through the read
  // handle.
  platform::SetLastErrorCode(0);
  EXPECT_FALSE(platform::FlushFileToDisk(in.Handle));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
}
