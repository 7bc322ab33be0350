// Files, folders and searches as the file layer relies on them, each test in a scratch folder of
// its own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/error_handler.h"
#include "common/exe_path.h"
#include "common/file.h"
#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/paths.h"
#include "contract/contract_machine.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"
#include "support/text.h"

namespace {
using FileContract = ScratchContract;

// Collects the bare names that match a mask and sorts them with CompareNoCase, so expected lists
// can be compared without depending on the order the search returns entries; an empty vector means
// nothing matched.
std::vector<std::u16string> List(const std::u16string& mask) {
  std::vector<std::u16string> names;
  FindFile find;
  find.SetMask(mask.c_str());
  FindData data;
  while (find.Next(data)) names.emplace_back(PointToName(data.Name));
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
  return names;
}

// Returns the code a failed attribute query leaves, or 0 when the query finds the path; the code
// is cleared first so that the value read back belongs to this query and not to an earlier call.
uint32_t AttributesError(const std::u16string& path) {
  platform::SetLastErrorCode(0);
  return platform::AttributesOf(path.c_str()) == win::kInvalidFileAttributes ? platform::LastError()
                                                                             : 0;
}

// The current directory, put back when the test is done with it.
class CurrentDirectoryKept {
 public:
  // Saves the current directory on construction and restores it on destruction, so a test that
  // changes directory does not leave the change behind for later tests, even when an ASSERT
  // returns early.
  CurrentDirectoryKept() { platform::ReadCurrentDirectory(kPathCapacity, saved_); }
  ~CurrentDirectoryKept() { platform::ChangeCurrentDirectory(saved_); }

 private:
  // Zero-initialised, so if the read fails the destructor is handed an empty string rather than
  // leftover bytes.
  WChar saved_[kPathCapacity] = {};
};
}  // namespace

// Writes "hello world" (11 bytes) and traces the position: 5 before the end is 11-5=6, then 2 back
// is 4; overwriting byte 0 with "J" turns the content into "Jello world".
TEST_F(FileContract, ACreatedFileIsWrittenSeekedAndReadBack) {
  std::u16string path = In(u"data.bin");
  File out;
  ASSERT_TRUE(out.Create(path.c_str(), 0));
  EXPECT_TRUE(out.NewFile);
  // The handle must name a disk file, not a pipe or a device.
  EXPECT_EQ(platform::FileTypeOf(out.Handle), win::kFileTypeDisk);
  ASSERT_TRUE(out.Write("hello world", 11));
  EXPECT_EQ(out.Tell(), 11);
  out.Seek(-5, SeekOrigin::End);
  EXPECT_EQ(out.Tell(), 6);
  out.Seek(-2, SeekOrigin::Current);
  EXPECT_EQ(out.Tell(), 4);
  out.Seek(0, SeekOrigin::Begin);
  ASSERT_TRUE(out.Write("J", 1));
  // Past the end is a valid position; nothing is written there until asked.
  out.Seek(100, SeekOrigin::Begin);
  // Only the position moved: the read-back below finds 11 bytes, because seeking past the end adds
  // nothing to the file.
  EXPECT_EQ(out.Tell(), 100);
  EXPECT_TRUE(out.Close());
  EXPECT_TRUE(out.Close());  // closing a closed file succeeds

  File in;
  ASSERT_TRUE(in.Open(path.c_str(), 0));
  EXPECT_FALSE(in.NewFile);
  char buffer[32] = {};
  // The first five bytes show that the "J" overwrite replaced the "h" in place.
  EXPECT_EQ(in.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "Jello");
  in.Seek(-5, SeekOrigin::End);
  // Asks for 32 bytes but gets 5: 5 before the end of an 11-byte file is offset 6, and only
  // "world" lies beyond it.
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  // Reading at the end returns 0 bytes rather than failing.
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 0u);  // end of file
  // No error message was sent during the whole sequence of writes, seeks and reads.
  EXPECT_TRUE(SentMessages().empty());
}

TEST_F(FileContract, SeekingBeforeTheStartFailsWithNegativeSeek) {
  std::u16string path = In(u"short.txt");
  ASSERT_TRUE(WriteWhole(path, "0123456789"));
  File in;
  ASSERT_TRUE(in.Open(path.c_str(), 0));
  // Cleared so the error checked next can only come from the raw seek.
  platform::SetLastErrorCode(0);
  // With the high part -1 and the low offset -1, the raw call asks for the 64-bit offset -1 from
  // the beginning, one byte before the start.
  int32_t high = -1;
  EXPECT_EQ(platform::MoveFilePointer(in.Handle, -1, &high, win::kFileBegin),
            win::kInvalidSetFilePointer);
  EXPECT_EQ(platform::LastError(), win::kErrorNegativeSeek);
  // From the end of a 10-byte file, -20 lands at -10; File::Seek does not fail silently but sends
  // exactly one seek-error message naming the file.
  in.Seek(-20, SeekOrigin::End);
  ASSERT_EQ(SentMessages().size(), 1u);
  EXPECT_EQ(SentMessages()[0].code, kMessageSeekError);
  EXPECT_EQ(SentMessages()[0].args[0], path);
  // The file was just opened at position 0, and the refused seek left it there.
  EXPECT_EQ(in.Tell(), 0);  // the failed seek moved nothing
}

// Create on an existing file succeeds, reports through the last error that the file was already
// there, and empties it: the old 12 bytes are gone after closing.
TEST_F(FileContract, CreateEmptiesAnExistingFileAndSaysItExisted) {
  std::u16string path = In(u"again.txt");
  ASSERT_TRUE(WriteWhole(path, "old contents"));
  File f;
  ASSERT_TRUE(f.Create(path.c_str(), 0));
  EXPECT_EQ(platform::LastError(), win::kErrorAlreadyExists);
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(ReadWhole(path), "");
}

// Each block closes its writer before the next begins, so every scenario starts with no handle
// open on shared.txt.
TEST_F(FileContract, ShareModesDecideWhoMayOpen) {
  std::u16string path = In(u"shared.txt");
  {
    File writer;
    // Share flags of 0 let no other handle open the file while this one is open.
    ASSERT_TRUE(writer.Create(path.c_str(), 0));  // shared with nobody
    File reader;
    // Offering to share writing does not help, because the writer shares nothing.
    EXPECT_FALSE(reader.Open(path.c_str(), kFileOpenShareWrite));
    EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
    ASSERT_TRUE(writer.Close());
  }
  {
    File writer;
    // This writer lets others read but expects them to let it keep writing.
    ASSERT_TRUE(writer.Create(path.c_str(), kFileCreateShareRead));
    File reader;
    // A reader that does not let others write cannot join a writer.
    EXPECT_FALSE(reader.Open(path.c_str(), 0));
    EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
    // Sharing writing matches the writer's access, so the same open now succeeds.
    EXPECT_TRUE(reader.Open(path.c_str(), kFileOpenShareWrite));
    ASSERT_TRUE(writer.Close());
  }
  // Two readers that share reading with each other can coexist, but a writer is refused because
  // neither reader lets others write.
  File first, second, writer;
  ASSERT_TRUE(first.Open(path.c_str(), 0));
  EXPECT_TRUE(second.Open(path.c_str(), 0));
  EXPECT_FALSE(writer.Create(path.c_str(), kFileCreateShareRead));
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
}

TEST_F(FileContract, AWriteThroughAReadHandleIsRefused) {
  std::u16string path = In(u"readonly-handle.txt");
  ASSERT_TRUE(WriteWhole(path, "abc"));
  File in;
  ASSERT_TRUE(in.Open(path.c_str(), 0));
  // Preset to 99 so the check below shows that the failed call sets the count to 0.
  uint32_t done = 99;
  EXPECT_FALSE(platform::WriteToFile(in.Handle, "x", 1, &done));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
  EXPECT_EQ(done, 0u);
  // File::Write fails the same way through its own handle.
  EXPECT_FALSE(in.Write("x", 1));
  EXPECT_TRUE(SentMessages().empty());  // position 0 is nowhere near 4 GiB
}

// A handle copied out before Close is dead afterwards: closing it again through the raw call
// fails, unlike File::Close, which accepts a second call.
TEST_F(FileContract, AClosedHandleIsInvalid) {
  std::u16string path = In(u"closed.txt");
  File f;
  ASSERT_TRUE(f.Create(path.c_str(), 0));
  void* handle = f.Handle;
  ASSERT_TRUE(f.Close());
  EXPECT_FALSE(platform::CloseFileHandle(handle));
  EXPECT_EQ(platform::LastError(), win::kErrorInvalidHandle);
}

TEST_F(FileContract, AnOpenFileCannotBeDeleted) {
  std::u16string path = In(u"busy.txt");
  ASSERT_TRUE(WriteWhole(path, "busy"));
  {
    File in;
    // Even an open that shares writing does not share deletion, so removal is refused while it is
    // held.
    ASSERT_TRUE(in.Open(path.c_str(), kFileOpenShareWrite));
    EXPECT_FALSE(RemoveFile(path.c_str()));
    EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
    EXPECT_TRUE(FileExists(path.c_str()));
  }
  // A read stream opened through the file layer also holds the file against deletion.
  std::FILE* stream = OpenStream(path.c_str(), u"rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(RemoveFile(path.c_str()));  // deny-none still keeps deletion out
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
  File other;  // but others may read and write
  // The stream still lets a second handle open the file for reading and writing.
  EXPECT_TRUE(other.Open(path.c_str(), kFileOpenShareWrite));
  other.Close();
  EXPECT_EQ(CloseStream(stream), 0);
  // With every handle and stream closed, deletion goes through.
  EXPECT_TRUE(RemoveFile(path.c_str()));
  EXPECT_FALSE(FileExists(path.c_str()));
}

TEST_F(FileContract, AReadOnlyFileCannotBeDeleted) {
  std::u16string path = In(u"locked.txt");
  ASSERT_TRUE(WriteWhole(path, "keep"));
  // With the read-only attribute set, deletion is refused with access denied rather than a sharing
  // violation.
  ASSERT_TRUE(platform::ChangeAttributes(path.c_str(), win::kFileAttributeReadonly));
  EXPECT_NE(GetAttributes(path.c_str()) & win::kFileAttributeReadonly, 0u);
  EXPECT_FALSE(RemoveFile(path.c_str()));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
  // Clearing the attributes to 0 removes read-only and lets the removal succeed.
  ASSERT_TRUE(platform::ChangeAttributes(path.c_str(), 0));
  EXPECT_EQ(GetAttributes(path.c_str()) & win::kFileAttributeReadonly, 0u);
  EXPECT_TRUE(RemoveFile(path.c_str()));
}

// The running executable can be opened for reading, but deleting it is refused, and so is opening
// it for writing, even when full read and write sharing is offered.
TEST_F(FileContract, TheRunningProgramCanBeReadButNotDeleted) {
  WChar exe[kPathCapacity];
  GetExePath(exe, kPathCapacity);
  ASSERT_TRUE(FileExists(exe));
  EXPECT_FALSE(RemoveFile(exe));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
  File in;
  EXPECT_TRUE(in.Open(exe, 0));
  void* handle =
      platform::OpenFileHandle(exe, win::kGenericRead | win::kGenericWrite,
                               win::kFileShareRead | win::kFileShareWrite, win::kOpenExisting, 0);
  EXPECT_EQ(handle, platform::kInvalidHandle);
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
}

TEST_F(FileContract, MakeDirAnswersDoneErrorOrBadPath) {
  // An empty file named "taken" makes MakeDir meet a name already held by a file.
  ASSERT_TRUE(WriteWhole(In(u"taken"), ""));
  struct Case {
    const char16_t* name;
    MakeDirResult result;
  } cases[] = {
      {u"new", kMakeDirDone},
      {u"new", kMakeDirError},               // it exists now
      {u"taken", kMakeDirError},             // a file holds the name
      {u"missing\\child", kMakeDirBadPath},  // one level only
      {u"dotted.", kMakeDirDone},            // through the long form, dot kept
      {u"new\\child", kMakeDirDone},
  };
  // Rows run in table order: the second "new" fails only because the first made it, and
  // "new\\child" succeeds only because "new" exists by then; the streamed name identifies the
  // failing row.
  for (const auto& c : cases) EXPECT_EQ(MakeDir(In(c.name).c_str()), c.result) << Utf8(c.name);
  // The listing shows "dotted." with its trailing dot kept, next to "new" and "taken".
  EXPECT_EQ(List(In(u"*")), (std::vector<std::u16string>{u"dotted.", u"new", u"taken"}));
  // A two-level name works once its parent exists, and it produces a real folder.
  EXPECT_NE(GetAttributes(In(u"new\\child").c_str()) & win::kFileAttributeDirectory, 0u);
}

// Each row pairs one raw folder or file call with the exact error it must leave; "full" holds
// f.txt, so it is non-empty and removing it must fail.
TEST_F(FileContract, FolderCallsReportTheirErrors) {
  ASSERT_TRUE(platform::CreateFolder(In(u"full").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"full\\f.txt"), "x"));
  struct Call {
    const char* what;
    bool (*run)(const std::u16string&);
    const char16_t* name;
    uint32_t error;
  } calls[] = {
      {"create existing", [](const std::u16string& p) { return platform::CreateFolder(p.c_str()); },
       u"full", win::kErrorAlreadyExists},
      {"create, parent missing",
       [](const std::u16string& p) { return platform::CreateFolder(p.c_str()); }, u"nope\\x",
       win::kErrorPathNotFound},
      {"remove non-empty",
       [](const std::u16string& p) { return platform::RemoveFolder(p.c_str()); }, u"full",
       win::kErrorDirNotEmpty},
      {"remove a file", [](const std::u16string& p) { return platform::RemoveFolder(p.c_str()); },
       u"full\\f.txt", win::kErrorDirectory},
      {"remove missing", [](const std::u16string& p) { return platform::RemoveFolder(p.c_str()); },
       u"nope", win::kErrorFileNotFound},
      {"delete a folder", [](const std::u16string& p) { return platform::RemoveFileAt(p.c_str()); },
       u"full", win::kErrorAccessDenied},
      {"delete missing", [](const std::u16string& p) { return platform::RemoveFileAt(p.c_str()); },
       u"nope", win::kErrorFileNotFound},
      {"delete, folder missing",
       [](const std::u16string& p) { return platform::RemoveFileAt(p.c_str()); }, u"nope\\x",
       win::kErrorPathNotFound},
  };
  for (const auto& c : calls) {
    // Cleared before every call, so a code left by the previous row cannot pass for this one.
    platform::SetLastErrorCode(0);
    EXPECT_FALSE(c.run(In(c.name))) << c.what;
    EXPECT_EQ(platform::LastError(), c.error) << c.what;
  }
}

TEST_F(FileContract, FindFileListsEntriesWithoutDots) {
  ASSERT_TRUE(WriteWhole(In(u"b.txt"), "12345"));
  ASSERT_TRUE(WriteWhole(In(u"A.dat"), ""));
  ASSERT_EQ(MakeDir(In(u"sub").c_str()), kMakeDirDone);
  ASSERT_TRUE(WriteWhole(In(u"sub\\inner.txt"), "x"));

  FindFile find;
  std::u16string mask = In(u"*");
  find.SetMask(mask.c_str());
  FindData data;
  std::vector<std::u16string> names;
  while (find.Next(data)) {
    std::u16string name = PointToName(data.Name);
    names.push_back(name);
    // The mask was a full path, so each found name is the full path of the entry.
    EXPECT_EQ(Text(data.Name), In(name));  // a full path, as the mask was one
    EXPECT_FALSE(data.Error);
    // ModTime is the raw 64-bit write time (high part shifted up 32 bits, ORed with the low part)
    // multiplied by 100; a raw value of 5 would give 500.
    EXPECT_EQ(data.ModTime,
              ((uint64_t(data.RawTimes.Write.high) << 32) | data.RawTimes.Write.low) * 100);
    EXPECT_NE(data.ModTime, 0u);
    if (name == u"sub") {
      EXPECT_TRUE(data.IsDir);
    }
    if (name == u"b.txt") {
      EXPECT_FALSE(data.IsDir);
      EXPECT_EQ(data.Size, 5u);
    }
  }
  // Running out of entries leaves Error false; it is not reported as a failure.
  EXPECT_FALSE(data.Error);  // the end of the listing is no error
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
  // Only the three top-level entries appear; "." and ".." are left out, and inner.txt stays inside
  // sub.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A.dat", u"b.txt", u"sub"}));
  EXPECT_EQ(List(In(u"sub\\*")), (std::vector<std::u16string>{u"inner.txt"}));
  // The search does not recurse and ignores case: "*.TXT" matches b.txt but not sub\inner.txt.
  EXPECT_EQ(List(In(u"*.TXT")), (std::vector<std::u16string>{u"b.txt"}));
  // "?" matches exactly one character, so "A.dat" matches but "b.txt" does not.
  EXPECT_EQ(List(In(u"?.dat")), (std::vector<std::u16string>{u"A.dat"}));
}

TEST_F(FileContract, ASearchThatFindsNothingIsNoError) {
  // Nothing is found for three different reasons: no match, a missing folder, and a missing file.
  for (const char16_t* mask : {u"zz*", u"nope\\*", u"missing.txt"}) {
    FindFile find;
    std::u16string m = In(mask);
    find.SetMask(m.c_str());
    FindData data;
    // Preset to true to show that an empty search clears it instead of reporting a failure.
    data.Error = true;
    EXPECT_FALSE(find.Next(data)) << Utf8(mask);
    EXPECT_FALSE(data.Error) << Utf8(mask);
  }
}

// Unlike FindFile, the raw search calls show their errors and the "." and ".." entries.
TEST_F(FileContract, SearchCallsAtTheEdges) {
  ASSERT_EQ(MakeDir(In(u"sub").c_str()), kMakeDirDone);
  platform::FoundFile found;
  struct Case {
    std::u16string mask;
    uint32_t error;
  } failing[] = {
      {In(u"zz*"), win::kErrorFileNotFound},
      {In(u"nope\\*"), win::kErrorPathNotFound},
      {Scratch() + u"\\", win::kErrorFileNotFound},  // a folder's own name, not its contents
      {u"", win::kErrorPathNotFound},
  };
  // Each mask fails with its own code: no match or a bare trailing backslash give file-not-found,
  // and a missing folder or an empty mask give path-not-found.
  for (const auto& c : failing) {
    EXPECT_EQ(platform::FindFirst(c.mask.c_str(), found), platform::kInvalidHandle) << Utf8(c.mask);
    EXPECT_EQ(platform::LastError(), c.error) << Utf8(c.mask);
  }
  // Below a root the listing starts with "." and "..", then runs out with ERROR_NO_MORE_FILES.
  void* search = platform::FindFirst(In(u"*").c_str(), found);
  ASSERT_NE(search, platform::kInvalidHandle);
  EXPECT_EQ(Text(found.name), u".");
  ASSERT_TRUE(platform::FindNext(search, found));
  EXPECT_EQ(Text(found.name), u"..");
  ASSERT_TRUE(platform::FindNext(search, found));
  EXPECT_EQ(Text(found.name), u"sub");
  // The folder holds only sub, so the third FindNext runs out.
  EXPECT_FALSE(platform::FindNext(search, found));
  EXPECT_EQ(platform::LastError(), win::kErrorNoMoreFiles);
  // The search handle is released once the listing is done.
  EXPECT_TRUE(platform::FindEnd(search));
  // A drive root has neither.
  search = platform::FindFirst(u"C:\\*", found);
  ASSERT_NE(search, platform::kInvalidHandle);
  EXPECT_NE(Text(found.name), u".");
  platform::FindEnd(search);
}

TEST_F(FileContract, NamesIgnoreCaseAndKeepTheirSpelling) {
  ASSERT_TRUE(WriteWhole(In(u"MixedCase.TXT"), "first"));
  EXPECT_TRUE(FileExists(In(u"mixedcase.txt").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"MIXEDCASE.txt"), "second"));  // the same file, overwritten
  // Overwriting through another spelling keeps the first one: the listing still shows
  // "MixedCase.TXT".
  EXPECT_EQ(List(In(u"*")), (std::vector<std::u16string>{u"MixedCase.TXT"}));
  EXPECT_EQ(ReadWhole(In(u"mixedCASE.TXT")), "second");
  FindData data;
  // FindSingle gives back the name as stored, whatever case it was asked for in.
  ASSERT_TRUE(FindSingle(In(u"MIXEDCASE.TXT").c_str(), data));
  EXPECT_EQ(Text(data.Name), In(u"MixedCase.TXT"));
  // FindSingle takes the name literally, so "Mixed*" matches nothing.
  EXPECT_FALSE(FindSingle(In(u"Mixed*").c_str(), data));  // no wildcards here
}

TEST_F(FileContract, PathsPast260CharactersWork) {
  std::u16string folder = Scratch();
  // Each of six levels adds a backslash and 50 letters, 6 × 51 = 306 characters on top of the
  // scratch folder.
  for (char16_t letter : std::u16string(u"abcdef")) {
    folder += u"\\" + std::u16string(50, letter);
    ASSERT_EQ(MakeDir(folder.c_str()), kMakeDirDone) << folder.size();
  }
  ASSERT_GT(folder.size(), 300u);
  std::u16string path = folder + u"\\deep.txt";
  ASSERT_TRUE(WriteWhole(path, "deep"));
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_EQ(ReadWhole(path), "deep");
  WChar longPath[kPathCapacity];
  // MakeLongPath gives the long form, which lets the raw attribute call reach the deep file; the
  // file must not be reported as a folder.
  ASSERT_TRUE(MakeLongPath(path.c_str(), longPath, kPathCapacity));
  EXPECT_EQ(platform::AttributesOf(longPath) & win::kFileAttributeDirectory, 0u);
  FindData data;
  ASSERT_TRUE(FindSingle(path.c_str(), data));
  // "deep" is 4 bytes.
  EXPECT_EQ(data.Size, 4u);
  EXPECT_TRUE(RemoveFile(path.c_str()));
  EXPECT_FALSE(FileExists(path.c_str()));
}

TEST_F(FileContract, ANameEndingInADotOrSpaceKeepsIt) {
  for (const char16_t* name : {u"trail.", u"trail "}) {
    std::u16string path = In(name);
    File f;
    ASSERT_TRUE(f.Create(path.c_str(), 0)) << Utf8(name);
    ASSERT_TRUE(f.Write("x", 1));
    ASSERT_TRUE(f.Close());
    // The listing shows the name exactly as created, with its trailing dot or space.
    EXPECT_EQ(List(In(u"*")), (std::vector<std::u16string>{name}));
    // A plain call drops the last character and looks for "trail", which is not there...
    EXPECT_EQ(AttributesError(path), win::kErrorFileNotFound) << Utf8(name);
    // ...so the file layer finds the file through the long form.
    EXPECT_TRUE(FileExists(path.c_str())) << Utf8(name);
    EXPECT_EQ(ReadWhole(path), "x") << Utf8(name);
    EXPECT_TRUE(RemoveFile(path.c_str())) << Utf8(name);
    // After removal the folder is empty again, so the next name starts from a clean listing.
    EXPECT_TRUE(List(In(u"*")).empty());
  }
}

TEST_F(FileContract, PlainPathsAreNormalisedLongOnesTakenLiterally) {
  ASSERT_EQ(MakeDir(In(u"d").c_str()), kMakeDirDone);
  ASSERT_TRUE(WriteWhole(In(u"d\\f.txt"), "f"));
  std::u16string slashed = Scratch();
  // Forward slashes throughout a plain path are accepted as separators.
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  // This prefix turns off normalisation: "." and ".." parts and forward slashes become an invalid
  // name, and a trailing dot is looked up literally, so it finds nothing.
  const std::u16string kLong = u"\\\\?\\";
  struct Case {
    std::u16string path;
    uint32_t error;
  } cases[] = {
      {slashed + u"/d/f.txt", 0},
      {In(u"d.\\f.txt"), 0},    // one dot dropped from a folder name
      {In(u"d\\f.txt. ."), 0},  // dots and spaces dropped from the last name
      {In(u"d\\..\\d\\.\\f.txt"), 0},
      {In(u"d\\"), 0},
      {kLong + In(u"d\\f.txt"), 0},
      {kLong + In(u"d\\..\\d\\f.txt"), win::kErrorInvalidName},
      {kLong + In(u".\\d\\f.txt"), win::kErrorInvalidName},
      {kLong + In(u"d/f.txt"), win::kErrorInvalidName},
      {kLong + In(u"d\\f.txt."), win::kErrorFileNotFound},
      {In(u"nope"), win::kErrorFileNotFound},
      {In(u"nope\\f.txt"), win::kErrorPathNotFound},
      {In(u"d\\f.txt\\x"), win::kErrorPathNotFound},  // a file is no folder
      {In(u"d\\f.txt\\"), win::kErrorPathNotFound},
  };
  // An error of 0 means the attribute query found the path.
  for (const auto& c : cases) EXPECT_EQ(AttributesError(c.path), c.error) << Utf8(c.path);
  // GetAttributes reports a missing name the same way the plain call does.
  EXPECT_EQ(GetAttributes(In(u"nope").c_str()), win::kInvalidFileAttributes);
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);  // the long form's answer alike
}

TEST_F(FileContract, RelativePathsFollowTheCurrentDirectory) {
  // Restores the current directory at the end of the test, even if an assertion stops it early.
  CurrentDirectoryKept kept;
  ASSERT_EQ(MakeDir(In(u"sub").c_str()), kMakeDirDone);
  ASSERT_TRUE(WriteWhole(In(u"sub\\f.txt"), "f"));
  ASSERT_TRUE(platform::ChangeCurrentDirectory(Scratch().c_str()));
  WChar current[kPathCapacity];
  uint32_t length = platform::ReadCurrentDirectory(kPathCapacity, current);
  // The returned length counts the characters without the terminator.
  EXPECT_EQ(length, Scratch().size());
  EXPECT_EQ(Text(current), Scratch());
  // A 4-character buffer is too small, so the call returns the size it needs, the terminator
  // included: one more than the length.
  EXPECT_EQ(platform::ReadCurrentDirectory(4, current), Scratch().size() + 1);  // the size needed

  EXPECT_TRUE(FileExists(u"sub\\f.txt"));
  EXPECT_EQ(ReadWhole(u".\\sub\\f.txt"), "f");
  struct Case {
    const char16_t* path;
    std::u16string expected;
  } cases[] = {
      {u"sub\\f.txt", u"\\\\?\\" + In(u"sub\\f.txt")},
      {u".\\f.txt", u"\\\\?\\" + In(u"f.txt")},
      {u"\\x", u"\\\\?\\" + Scratch().substr(0, 2) + u"\\x"},
  };
  // MakeLongPath resolves relative paths against the current directory and adds the long prefix;
  // "\\x" is rooted on the current drive, so it takes the first two characters of the scratch
  // path.
  for (const auto& c : cases) {
    WChar made[kPathCapacity];
    ASSERT_TRUE(MakeLongPath(c.path, made, kPathCapacity)) << Utf8(c.path);
    EXPECT_EQ(Text(made), c.expected);
  }
  // A relative name is resolved from the current directory, which moves into sub.
  ASSERT_TRUE(platform::ChangeCurrentDirectory(u"sub"));
  EXPECT_EQ(platform::ReadCurrentDirectory(kPathCapacity, current), In(u"sub").size());
  // A file cannot become the current directory, and a missing name gives file-not-found.
  EXPECT_FALSE(platform::ChangeCurrentDirectory(u"f.txt"));
  EXPECT_EQ(platform::LastError(), win::kErrorDirectory);
  EXPECT_FALSE(platform::ChangeCurrentDirectory(u"nope"));
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  // ".." goes back up to the scratch folder.
  ASSERT_TRUE(platform::ChangeCurrentDirectory(u".."));
  EXPECT_EQ(platform::ReadCurrentDirectory(kPathCapacity, current), Scratch().size());
}

TEST_F(FileContract, FreeSpaceIsKnownForFoldersOnly) {
  std::u16string path = In(u"f.txt");
  ASSERT_TRUE(WriteWhole(path, "f"));
  // GetFreeSpace takes the path of a file; a bare name counts against the current drive.
  EXPECT_GT(GetFreeSpace(path.c_str()), 0u);
  EXPECT_GT(GetFreeSpace(u"name-only.txt"), 0u);  // the current drive
  uint64_t caller = 0, total = 0, free = 0;
  // A null path asks about the current drive.
  ASSERT_TRUE(platform::DiskFreeSpace(nullptr, &caller, &total, &free));
  EXPECT_GE(total, free);
  // The raw call accepts only folders: a file path fails with the directory error, and a missing
  // folder with file-not-found.
  EXPECT_FALSE(platform::DiskFreeSpace(path.c_str(), &caller, &total, &free));
  EXPECT_EQ(platform::LastError(), win::kErrorDirectory);
  EXPECT_FALSE(platform::DiskFreeSpace(In(u"nope\\").c_str(), &caller, &total, &free));
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  // When the folder of the path does not exist, GetFreeSpace answers 0.
  EXPECT_EQ(GetFreeSpace(In(u"nope\\x\\f.txt").c_str()), 0u);
}

TEST_F(FileContract, StreamsWriteAndReadByWideName) {
  // The non-ASCII character in the name shows that streams are opened by wide name.
  std::u16string path = In(u"stre\u00E4m.txt");
  std::FILE* out = OpenStream(path.c_str(), u"wb");
  ASSERT_NE(out, nullptr);
  // Binary mode writes the CRLF pairs as they are, so ReadWhole gets the same bytes back.
  ASSERT_GE(std::fputs("line one\r\nline two\r\n", out), 0);
  EXPECT_EQ(CloseStream(out), 0);
  EXPECT_EQ(ReadWhole(path), "line one\r\nline two\r\n");
  std::FILE* in = OpenStream(path.c_str(), u"rb");
  ASSERT_NE(in, nullptr);
  char line[32];
  // fgets stops after the first newline, so the first line comes back with its CRLF.
  ASSERT_NE(std::fgets(line, sizeof(line), in), nullptr);
  EXPECT_STREQ(line, "line one\r\n");
  EXPECT_EQ(CloseStream(in), 0);
  // Opening a missing file for reading yields a null stream.
  EXPECT_EQ(OpenStream(In(u"missing.txt").c_str(), u"rb"), nullptr);
}
