// The simulated file system where the contract suite cannot reach: its profile, its knobs and
// the rules Wine could not show (a second process, other drives, full disks).
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

using SimFiles = FreshProcess;

namespace {
// CreateFileW's last error, which it sets on success as well (0, or ERROR_ALREADY_EXISTS).
uint32_t OpenError(const std::u16string& path, uint32_t access, uint32_t share,
                   uint32_t disposition = win::kOpenExisting) {
  // Opens with no flags. The handle, if any, is used only to close it.
  void* h = platform::OpenFileHandle(path.c_str(), access, share, disposition, 0);
  // Read before CloseFileHandle runs, so the value is the one the open set.
  uint32_t error = platform::LastError();
  // Only a valid handle is closed, so no case leaves a handle open for the next.
  if (h != platform::kInvalidHandle) platform::CloseFileHandle(h);
  return error;
}

// Answers 0 when the attributes were found, else the error the query set.
uint32_t AttributesError(const std::u16string& path) {
  return platform::AttributesOf(path.c_str()) == win::kInvalidFileAttributes ? platform::LastError()
                                                                             : 0;
}
}  // namespace

// The default machine starts in system32, has a Temp folder under users\root, and has a file at
// its first module's path, with no handles open.
TEST_F(SimFiles, TheDefaultMachine) {
  EXPECT_EQ(sim::CurrentFolder(), u"C:\\windows\\system32");
  EXPECT_TRUE(sim::PathExists(u"C:\\users\\root\\Temp"));
  // The first module's path exists as a file.
  EXPECT_TRUE(sim::PathExists(sim::machine().modules.front().path));
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}

TEST_F(SimFiles, PlainPathsHaveNoLengthLimitUnlessOneIsSet) {
  std::u16string folder = u"C:\\" + std::u16string(200, u'a');
  ASSERT_TRUE(sim::MakeFolder(folder));
  // 259 - 203 - 1 = 55 b's after the separator.
  std::u16string at259 = folder + u"\\" + std::u16string(259 - folder.size() - 1, u'b');
  std::u16string at260 = at259 + u"c";
  ASSERT_TRUE(sim::MakeFile(at259));
  ASSERT_TRUE(sim::MakeFile(at260));
  EXPECT_EQ(AttributesError(at260), 0u);  // as Wine does
  sim::SetPlainPathLimit(260);            // as Windows without long-path support does
  EXPECT_EQ(AttributesError(at259), 0u);
  EXPECT_EQ(AttributesError(at260), win::kErrorPathNotFound);
  EXPECT_EQ(AttributesError(u"\\\\?\\" + at260), 0u);
  // The limit counts the full path, not what was written.
  sim::SetCurrentFolder(folder);
  // The relative name is 56 characters, but with the current folder put in front it is 260 again,
  // so it is refused.
  EXPECT_EQ(AttributesError(at260.substr(folder.size() + 1)), win::kErrorPathNotFound);
}

// On an absent drive, a name directly in the root is file-not-found, and anything deeper, and the
// root itself, is path-not-found. \\?\C: with no separator is a bad device type, and a UNC share
// is not found. After AddDrive, a lowercase drive letter works.
TEST_F(SimFiles, AMissingDriveIsAnEmptyRootThatCannotBeFound) {
  struct Case {
    const char16_t* path;
    uint32_t error;
  } cases[] = {
      {u"Q:\\x", win::kErrorFileNotFound},   {u"Q:\\a\\x", win::kErrorPathNotFound},
      {u"Q:\\", win::kErrorPathNotFound},    {u"\\\\?\\Q:\\x", win::kErrorFileNotFound},
      {u"\\\\?\\C:", win::kErrorBadDevType}, {u"\\\\srv\\share\\x", win::kErrorPathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(AttributesError(c.path), c.error) << Utf8(c.path);
  EXPECT_FALSE(platform::CreateFolder(u"Q:\\x"));
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  EXPECT_EQ(OpenError(u"Q:\\a\\x", win::kGenericWrite, 0, win::kCreateAlways),
            win::kErrorPathNotFound);
  platform::FoundFile found;
  EXPECT_EQ(platform::FindFirst(u"Q:\\*", found), platform::kInvalidHandle);
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
  sim::AddDrive(u'Q');
  EXPECT_TRUE(platform::CreateFolder(u"q:\\x"));
}

// Each case clears the other process's open, opens again with the held access and share, and then
// opens here. An open is refused when its access is not in the held share mode, or the held access
// is not in its share mode. For example, held write with share read against read with share read
// is refused, because the new open does not share write.
TEST_F(SimFiles, ShareModesAgainstAnotherProcess) {
  // Short aliases keep the case table on one line each.
  constexpr uint32_t R = win::kGenericRead, W = win::kGenericWrite, RW = R | W;
  constexpr uint32_t SR = win::kFileShareRead, SW = win::kFileShareWrite,
                     SD = win::kFileShareDelete;
  struct Case {
    uint32_t heldAccess, heldShare, access, share;
    bool allowed;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, R, SR | SW, true},
      {R, SR, W, SR | SW, false},
      {R, SR | SW, W, SR, true},
      {W, SR, R, SR, false},
      {W, SR, R, SR | SW, true},
      {RW, 0, R, SR | SW | SD, false},
      {R, SR | SW, RW, SR | SW, true},
      {R, SR, 0, 0, true},  // an open for attributes only is never refused
  };
  sim::MakeFile(u"C:\\f.txt", "f");
  for (const auto& c : cases) {
    sim::CloseElsewhere(u"C:\\f.txt");
    sim::OpenElsewhere(u"C:\\f.txt", c.heldAccess, c.heldShare);
    EXPECT_EQ(OpenError(u"C:\\f.txt", c.access, c.share),
              c.allowed ? 0u : win::kErrorSharingViolation)
        << c.heldAccess << "/" << c.heldShare << " then " << c.access << "/" << c.share;
  }
}

// CREATE_NEW on an existing file fails with ERROR_FILE_EXISTS. OPEN_ALWAYS succeeds on an existing
// file with ERROR_ALREADY_EXISTS, and with 0 on a new one, which gets the archive bit.
// TRUNCATE_EXISTING without write access is an invalid parameter, and opening a folder is denied.
// A read-only file refuses writes and CREATE_ALWAYS and keeps its contents. Attributes of 0 read
// back as NORMAL, and a folder keeps its directory bit beside hidden.
TEST_F(SimFiles, DispositionsAndAttributes) {
  sim::MakeFile(u"C:\\have.txt", "abc");
  EXPECT_EQ(OpenError(u"C:\\have.txt", win::kGenericWrite, 0, win::kCreateNew),
            win::kErrorFileExists);
  EXPECT_EQ(OpenError(u"C:\\have.txt", win::kGenericRead, 0, win::kOpenAlways),
            win::kErrorAlreadyExists);
  EXPECT_EQ(OpenError(u"C:\\new.txt", win::kGenericWrite, 0, win::kOpenAlways), 0u);
  EXPECT_EQ(sim::PathAttributes(u"C:\\new.txt"), win::kFileAttributeArchive);
  EXPECT_EQ(OpenError(u"C:\\have.txt", win::kGenericRead, 0, win::kTruncateExisting),
            win::kErrorInvalidParameter);
  EXPECT_EQ(OpenError(u"C:\\windows", win::kGenericRead, win::kFileShareRead),
            win::kErrorAccessDenied);
  ASSERT_TRUE(platform::ChangeAttributes(u"C:\\have.txt", win::kFileAttributeReadonly));
  EXPECT_EQ(OpenError(u"C:\\have.txt", win::kGenericWrite, 0), win::kErrorAccessDenied);
  EXPECT_EQ(OpenError(u"C:\\have.txt", win::kGenericRead, 0, win::kCreateAlways),
            win::kErrorAccessDenied);
  EXPECT_EQ(sim::FileContent(u"C:\\have.txt"), "abc");
  ASSERT_TRUE(platform::ChangeAttributes(u"C:\\have.txt", 0));
  EXPECT_EQ(platform::AttributesOf(u"C:\\have.txt"), win::kFileAttributeNormal);
  ASSERT_TRUE(platform::ChangeAttributes(u"C:\\windows", win::kFileAttributeHidden));
  EXPECT_EQ(platform::AttributesOf(u"C:\\windows"),
            win::kFileAttributeDirectory | win::kFileAttributeHidden);
}

// Drive D has 100 bytes. Writing 60 leaves 40, and a second 60-byte write fails as disk full with
// nothing written, so the file stays at 60 bytes. Deleting it returns all 100.
TEST_F(SimFiles, WritesTakeFreeSpaceAndAFullDiskRefusesThem) {
  sim::AddDrive(u'D', 100);
  void* h = platform::OpenFileHandle(u"D:\\f.bin", win::kGenericWrite, 0, win::kCreateAlways, 0);
  ASSERT_NE(h, platform::kInvalidHandle);
  uint32_t done = 0;
  std::string bytes(60, 'x');
  ASSERT_TRUE(platform::WriteToFile(h, bytes.data(), 60, &done));
  uint64_t caller = 0, total = 0, free = 0;
  ASSERT_TRUE(platform::DiskFreeSpace(u"D:\\", &caller, &total, &free));
  EXPECT_EQ(caller, 40u);
  EXPECT_FALSE(platform::WriteToFile(h, bytes.data(), 60, &done));
  EXPECT_EQ(platform::LastError(), win::kErrorDiskFull);
  EXPECT_EQ(done, 0u);
  platform::CloseFileHandle(h);
  EXPECT_EQ(sim::FileContent(u"D:\\f.bin")->size(), 60u);
  ASSERT_TRUE(platform::RemoveFileAt(u"D:\\f.bin"));
  ASSERT_TRUE(platform::DiskFreeSpace(u"D:\\", &caller, &total, &free));
  EXPECT_EQ(caller, 100u);
}

// Because the open shares delete, the removal succeeds and the name is gone, yet the open handle
// still reads the old contents.
TEST_F(SimFiles, AFileDeletedUnderAnOpenThatAllowsItStaysReadable) {
  sim::MakeFile(u"C:\\f.txt", "still here");
  void* h =
      platform::OpenFileHandle(u"C:\\f.txt", win::kGenericRead,
                               win::kFileShareRead | win::kFileShareDelete, win::kOpenExisting, 0);
  ASSERT_NE(h, platform::kInvalidHandle);
  ASSERT_TRUE(platform::RemoveFileAt(u"C:\\f.txt"));
  EXPECT_FALSE(sim::PathExists(u"C:\\f.txt"));
  char buffer[16];
  uint32_t done = 0;
  ASSERT_TRUE(platform::ReadFromFile(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(std::string(buffer, done), "still here");
  EXPECT_TRUE(platform::CloseFileHandle(h));
}

// Without a high half the pointer must stay below 4 GiB. -1 is a negative seek. 0x7FFFFFFF twice
// reaches 0xFFFFFFFE, and 2 more would pass 4 GiB, so the move is refused as an invalid parameter.
TEST_F(SimFiles, PointerMovesWithoutAHighHalfStayBelow4GiB) {
  void* h = platform::OpenFileHandle(u"C:\\f", win::kGenericWrite, 0, win::kCreateAlways, 0);
  EXPECT_EQ(platform::MoveFilePointer(h, -1, nullptr, win::kFileBegin),
            win::kInvalidSetFilePointer);
  EXPECT_EQ(platform::LastError(), win::kErrorNegativeSeek);
  EXPECT_EQ(platform::MoveFilePointer(h, 0x7FFFFFFF, nullptr, win::kFileBegin), 0x7FFFFFFFu);
  EXPECT_EQ(platform::MoveFilePointer(h, 0x7FFFFFFF, nullptr, win::kFileCurrent), 0xFFFFFFFEu);
  EXPECT_EQ(platform::MoveFilePointer(h, 2, nullptr, win::kFileCurrent),
            win::kInvalidSetFilePointer);
  EXPECT_EQ(platform::LastError(), win::kErrorInvalidParameter);
  platform::CloseFileHandle(h);
}

// The change succeeds despite the case and the trailing separator. Removing the current folder
// fails with a sharing violation until "\\" moves to the drive's root.
TEST_F(SimFiles, TheCurrentFolderCannotBeRemoved) {
  sim::MakeFolder(u"C:\\here");
  ASSERT_TRUE(platform::ChangeCurrentDirectory(u"c:\\HERE\\"));
  EXPECT_EQ(sim::CurrentFolder(), u"C:\\HERE");  // as written, without the separator
  EXPECT_FALSE(platform::RemoveFolder(u"C:\\here"));
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
  ASSERT_TRUE(platform::ChangeCurrentDirectory(u"\\"));
  EXPECT_EQ(sim::CurrentFolder(), u"C:\\");
  EXPECT_TRUE(platform::RemoveFolder(u"C:\\here"));
}

// SpeltName answers with the stored spelling for a lookup in any case. RemovePath in another case
// removes the folder with its file. None of these helpers adds to the call log.
TEST_F(SimFiles, HelpersSeeNamesAsSpelt) {
  sim::MakeFile(u"C:\\Dir\\MiXed.Txt", "m");
  EXPECT_EQ(sim::SpeltName(u"c:\\dir\\mixed.txt"), u"MiXed.Txt");
  EXPECT_EQ(sim::FolderNames(u"C:\\"),
            (std::vector<std::u16string>{u"Dir", u"Program Files (x86)", u"ProgramData", u"users", u"windows"}));
  EXPECT_TRUE(sim::RemovePath(u"C:\\DIR"));
  EXPECT_FALSE(sim::PathExists(u"C:\\Dir\\MiXed.Txt"));
  EXPECT_TRUE(sim::CallLog().empty());
}

// Contents are kept in blocks of 64 KiB: writes, seeks past the end, truncation and copies across
// their edges must read back as one run of bytes would.
TEST_F(SimFiles, LargeFilesReadBackAsWrittenAcrossBlockEdges) {
  constexpr uint32_t kBlock = 64 * 1024;
  std::string model;
  // Byte i is seed + i % 251. The period 251 does not divide 65536, so a byte shifted by a block's
  // length reads back differently.
  auto pattern = [](uint32_t length, char seed) {
    std::string s(length, '\0');
    for (uint32_t i = 0; i < length; ++i) s[i] = char(seed + i % 251);
    return s;
  };
  // Writes through the handle and applies the same write to model, which is what every read-back
  // is compared with.
  auto writeAt = [&](void* h, uint32_t at, const std::string& bytes) {
    ASSERT_EQ(platform::MoveFilePointer(h, int32_t(at), nullptr, win::kFileBegin), at);
    uint32_t done = 0;
    ASSERT_TRUE(platform::WriteToFile(h, bytes.data(), uint32_t(bytes.size()), &done));
    ASSERT_EQ(done, bytes.size());
    if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), '\0');  // a gap reads as zeros
    model.replace(at, bytes.size(), bytes);
  };
  void* h = platform::OpenFileHandle(u"C:\\big.bin", win::kGenericWrite, 0, win::kCreateAlways, 0);
  ASSERT_NE(h, platform::kInvalidHandle);
  struct Write {
    uint32_t at, length;
  };
  // The writes fill most of block 0, straddle the edge between blocks 0 and 1, and leave a gap
  // before block 3. Another write spans from the middle of block 0 over two block edges, and a
  // single byte starts block 4 and extends the file. The seed is the low byte of each offset.
  for (Write w : {Write{0, kBlock - 3}, Write{kBlock - 3, 7}, Write{3 * kBlock + 5, 10}, Write{kBlock / 2, 2 * kBlock},
                  Write{4 * kBlock, 1}})
    writeAt(h, w.at, pattern(w.length, char(w.at)));
  platform::CloseFileHandle(h);
  ASSERT_EQ(sim::FileContent(u"C:\\big.bin"), model);

  ASSERT_TRUE(platform::CopyFileTo(u"C:\\big.bin", u"C:\\copy.bin", true));
  h = platform::OpenFileHandle(u"C:\\copy.bin", win::kGenericRead, 0, win::kOpenExisting, 0);
  std::string read;
  char piece[5000];
  // done starts at 1 only to enter the loop. 5000-byte pieces do not line up with the 64 KiB
  // blocks, and reading ends when a read returns 0 bytes.
  for (uint32_t done = 1; done != 0;) {
    ASSERT_TRUE(platform::ReadFromFile(h, piece, sizeof piece, &done));
    read.append(piece, done);
  }
  platform::CloseFileHandle(h);
  EXPECT_EQ(read, model);

  // Cut to nothing and written again shorter: nothing of the old contents shows through.
  h = platform::OpenFileHandle(u"C:\\big.bin", win::kGenericWrite, 0, win::kCreateAlways, 0);
  model.clear();
  writeAt(h, kBlock + 1, pattern(10, 'a'));
  platform::CloseFileHandle(h);
  EXPECT_EQ(sim::FileContent(u"C:\\big.bin"), model);
  // Checks the model's own gap. Together with the comparison above, this shows the file's first
  // kBlock + 1 bytes are zeros and none of the old data.
  EXPECT_EQ(model.substr(0, kBlock + 1), std::string(kBlock + 1, '\0'));
}
