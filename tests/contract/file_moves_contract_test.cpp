// Renames at once and at the next restart, short names and the temporary folder, as the uninstaller
// relies on them.
#include <optional>
#include <string>
#include <vector>

#include "common/file.h"
#include "contract/contract_machine.h"
#include "platform/code_page.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/path_queries.h"
#include "platform/registry.h"
#include "platform/win_constants.h"
#include "support/text.h"

namespace {
// The registry key, under the local machine root, that holds the list of renames waiting for the
// next restart.
constexpr WChar kSessionManager[] = u"System\\CurrentControlSet\\Control\\Session Manager";
constexpr WChar kPendingMoves[] = u"PendingFileRenameOperations";

// Keeps the value's type and bytes exactly as stored, so PendingMovesKept can write them back
// unchanged.
struct RawValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

// Returns nullopt when the key cannot be opened or the value is missing; otherwise it queries
// twice, first with a null buffer to learn the size, then into a buffer of that size.
std::optional<RawValue> ReadPending() {
  platform::RegistryKey key = nullptr;
  if (platform::OpenRegistryKey(platform::RootKey(platform::RegRoot::LocalMachine), kSessionManager,
                                win::kKeyQueryValue, &key))
    return std::nullopt;
  RawValue value;
  uint32_t size = 0;
  std::optional<RawValue> answer;
  if (platform::QueryRegistryValue(key, kPendingMoves, &value.type, nullptr, &size) == 0) {
    value.data.resize(size);
    if (platform::QueryRegistryValue(key, kPendingMoves, &value.type, value.data.data(), &size) == 0)
      answer = value;
  }
  // Once opened, the key is closed on every path, whether or not the value was read.
  platform::CloseRegistryKey(key);
  return answer;
}

// The strings of a REG_MULTI_SZ, the closing empty one included.
std::vector<std::u16string> Strings(const std::optional<RawValue>& value) {
  std::vector<std::u16string> strings;
  if (!value) return strings;
  std::u16string current;
  // Bytes are paired low byte first, so 0x41 then 0x00 gives u'A'; each zero character ends a
  // string, so "a\0\0" gives {"a", ""}, and characters after the last zero are dropped.
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    char16_t c = char16_t(value->data[i] | (value->data[i + 1] << 8));
    if (c) {
      current += c;
    } else {
      strings.push_back(current);
      current.clear();
    }
  }
  return strings;
}

// The pending list as it was before the test, put back after it: the restart that a later run
// may carry out must not act on what a test scheduled.
class PendingMovesKept {
 public:
  // The list is read once, before the test schedules anything.
  PendingMovesKept() : saved_(ReadPending()) {}
  ~PendingMovesKept() {
    platform::RegistryKey key = nullptr;
    // If the key cannot be opened for writing, nothing is restored.
    if (platform::OpenRegistryKey(platform::RootKey(platform::RegRoot::LocalMachine), kSessionManager,
                                  win::kKeySetValue, &key))
      return;
    // Writes the saved value back, or deletes the value if there was none before the test.
    if (saved_)
      platform::SetRegistryValue(key, kPendingMoves, saved_->type, saved_->data.data(),
                                 uint32_t(saved_->data.size()));
    else
      platform::DeleteRegistryValue(key, kPendingMoves);
    platform::CloseRegistryKey(key);
  }
  // The strings added since the test began, without the closing empty one.
  std::vector<std::u16string> Added() const {
    // Entries before the last empty string are kept; with before {"x","y",""} and after
    // {"x","y","a","",""}, kept is 2 and the result is {"a",""}.
    auto before = Strings(saved_), after = Strings(ReadPending());
    size_t kept = before.empty() ? 0 : before.size() - 1;
    // A list shorter than before means nothing was added.
    if (after.size() < kept + 1) return {};
    return std::vector<std::u16string>(after.begin() + long(kept), after.end() - 1);
  }

 private:
  std::optional<RawValue> saved_;
};

using FileMovesContract = ScratchContract;

bool MakeFile(const std::u16string& path, std::string_view content = "x") { return WriteWhole(path, content); }

bool Exists(const std::u16string& path) {
  return platform::AttributesOf(path.c_str()) != win::kInvalidFileAttributes;
}

// Returns 0 when the move succeeds, otherwise the error it left.
uint32_t ErrorOfMove(const std::u16string& from, const std::u16string& to) {
  platform::SetLastErrorCode(0);
  return platform::MovePath(from.c_str(), to.c_str()) ? 0 : platform::LastError();
}

// Returns an empty string if the call fails (0) or if the answer does not fit in 1024 characters.
std::u16string ShortForm(const std::u16string& path) {
  WChar out[1024] = {};
  uint32_t n = platform::ShortPathName(path.c_str(), out, 1024);
  return n > 0 && n < 1024 ? std::u16string(out) : std::u16string();
}
}  // namespace

TEST_F(FileMovesContract, ARenamedFileKeepsItsContentUnderTheNewName) {
  ASSERT_TRUE(MakeFile(In(u"a.txt"), "content"));
  EXPECT_EQ(ErrorOfMove(In(u"a.txt"), In(u"b.txt")), 0u);
  EXPECT_FALSE(Exists(In(u"a.txt")));
  EXPECT_EQ(ReadWhole(In(u"b.txt")), "content");
}

TEST_F(FileMovesContract, AFolderIsRenamedWithWhatItHolds) {
  ASSERT_TRUE(platform::CreateFolder(In(u"sub").c_str()));
  ASSERT_TRUE(MakeFile(In(u"sub\\x.txt")));
  EXPECT_EQ(ErrorOfMove(In(u"sub"), In(u"moved")), 0u);
  EXPECT_FALSE(Exists(In(u"sub")));
  EXPECT_TRUE(Exists(In(u"moved\\x.txt")));
}

TEST_F(FileMovesContract, RenameErrors) {
  ASSERT_TRUE(MakeFile(In(u"a.txt")));
  ASSERT_TRUE(MakeFile(In(u"b.txt")));
  // An existing target is refused rather than overwritten.
  EXPECT_EQ(ErrorOfMove(In(u"a.txt"), In(u"b.txt")), win::kErrorAlreadyExists);
  EXPECT_EQ(ErrorOfMove(In(u"missing.txt"), In(u"c.txt")), win::kErrorFileNotFound);
  EXPECT_EQ(ErrorOfMove(In(u"a.txt"), In(u"no folder\\c.txt")), win::kErrorPathNotFound);
  // None of the failed moves touched the source.
  EXPECT_TRUE(Exists(In(u"a.txt")));
}

// Windows then keeps the new spelling, Wine the old one; either way the file is one and the same.
TEST_F(FileMovesContract, ARenameToOtherCaseSucceeds) {
  ASSERT_TRUE(MakeFile(In(u"a.txt"), "same"));
  EXPECT_EQ(ErrorOfMove(In(u"a.txt"), In(u"A.TXT")), 0u);
  // The old spelling still reaches the file, and "*.txt" finds one entry, not two.
  EXPECT_EQ(ReadWhole(In(u"a.txt")), "same");
  platform::FoundFile found;
  void* search = platform::FindFirst(In(u"*.txt").c_str(), found);
  ASSERT_NE(search, platform::kInvalidHandle);
  EXPECT_FALSE(platform::FindNext(search, found));
  platform::FindEnd(search);
}

TEST_F(FileMovesContract, AnOpenThatDoesNotShareDeletionStopsDeletionAndRename) {
  ASSERT_TRUE(MakeFile(In(u"held.dll")));
  void* held = platform::OpenFileHandle(In(u"held.dll").c_str(), win::kGenericRead,
                                        win::kFileShareRead, win::kOpenExisting, 0);
  ASSERT_NE(held, platform::kInvalidHandle);
  platform::SetLastErrorCode(0);
  EXPECT_FALSE(platform::RemoveFileAt(In(u"held.dll").c_str()));
  EXPECT_EQ(platform::LastError(), win::kErrorSharingViolation);
  // Renaming is refused for the same reason as deleting.
  EXPECT_EQ(ErrorOfMove(In(u"held.dll"), In(u"held.dll.0.tmp")), win::kErrorSharingViolation);
  platform::CloseFileHandle(held);

  held = platform::OpenFileHandle(In(u"held.dll").c_str(), win::kGenericRead,
                                  win::kFileShareRead | win::kFileShareDelete, win::kOpenExisting, 0);
  ASSERT_NE(held, platform::kInvalidHandle);
  EXPECT_EQ(ErrorOfMove(In(u"held.dll"), In(u"held.dll.0.tmp")), 0u);
  platform::CloseFileHandle(held);
  EXPECT_TRUE(Exists(In(u"held.dll.0.tmp")));
}

TEST_F(FileMovesContract, DeletionAtRestartIsRecordedInOrderWithoutLookingAtTheDisk) {
  PendingMovesKept pending;
  ASSERT_TRUE(MakeFile(In(u"a.txt")));
  ASSERT_TRUE(platform::CreateFolder(In(u"sub").c_str()));
  EXPECT_TRUE(platform::MovePathAtRestart(In(u"a.txt").c_str(), nullptr));
  EXPECT_TRUE(platform::MovePathAtRestart(In(u"missing.txt").c_str(), nullptr));
  EXPECT_TRUE(platform::MovePathAtRestart(In(u"sub").c_str(), nullptr));
  EXPECT_TRUE(platform::MovePathAtRestart(In(u"a.txt").c_str(), In(u"b.txt").c_str()));
  std::u16string nt = u"\\??\\";
  std::vector<std::u16string> expected{nt + In(u"a.txt"),       u"", nt + In(u"missing.txt"), u"",
                                       nt + In(u"sub"),         u"", nt + In(u"a.txt"),
                                       nt + In(u"b.txt")};
  EXPECT_EQ(pending.Added(), expected);
  auto value = ReadPending();
  ASSERT_TRUE(value);
  // The list is stored as a multi-string value.
  EXPECT_EQ(value->type, win::kRegMultiSz);
  // Nothing happens before the restart.
  EXPECT_TRUE(Exists(In(u"a.txt")));
  EXPECT_TRUE(Exists(In(u"sub")));
}

TEST_F(FileMovesContract, ARelativePathIsScheduledUnderTheCurrentDirectory) {
  PendingMovesKept pending;
  WChar saved[kPathCapacity];
  platform::ReadCurrentDirectory(kPathCapacity, saved);
  ASSERT_TRUE(platform::ChangeCurrentDirectory(In(u"").c_str()));
  EXPECT_TRUE(platform::MovePathAtRestart(u"rel.txt", nullptr));
  // Restored right after the call, so later checks and tests run in the original directory.
  platform::ChangeCurrentDirectory(saved);
  // The relative name was recorded as a full path under the directory that was current at the time
  // of the call.
  EXPECT_EQ(pending.Added(), (std::vector<std::u16string>{u"\\??\\" + In(u"rel.txt"), u""}));
}

TEST_F(FileMovesContract, ShortNamesStandInForLongOnes) {
  ASSERT_TRUE(platform::CreateFolder(In(u"Norvex").c_str()));
  ASSERT_TRUE(MakeFile(In(u"Norvex\\readme.txt")));
  // Names that are short names already stay as they are.
  std::u16string plain = ShortForm(In(u"Norvex\\readme.txt"));
  // The last 18 characters are the folder and file names, unchanged.
  EXPECT_EQ(plain.substr(plain.size() - 18), u"\\Norvex\\readme.txt") << Utf8(plain);

  // A name with a letter the ANSI code page lacks gets an alias in plain ASCII.
  std::u16string folder = In(u"\u0101rchive folder");
  ASSERT_TRUE(platform::CreateFolder(folder.c_str()));
  std::u16string alias = ShortForm(folder);
  ASSERT_FALSE(alias.empty());
  EXPECT_NE(alias, folder);
  // Every character of the alias is plain ASCII, below 0x80.
  for (char16_t c : alias) EXPECT_LT(unsigned(c), 0x80u) << Utf8(alias);
  // The alias names the same folder.
  EXPECT_EQ(platform::AttributesOf(alias.c_str()) & win::kFileAttributeDirectory,
            win::kFileAttributeDirectory);
  // A file made through the alias shows up under the long folder name.
  ASSERT_TRUE(MakeFile(alias + u"\\through alias.txt"));
  EXPECT_TRUE(Exists(folder + u"\\through alias.txt"));
}

TEST_F(FileMovesContract, ShortNameAnswers) {
  WChar small[4];
  std::u16string path = In(u"");
  path.pop_back();
  std::u16string full = ShortForm(path);
  // A 4-character buffer is too small, so the call returns the size it needs, the terminator
  // included.
  EXPECT_EQ(platform::ShortPathName(path.c_str(), small, 4), full.size() + 1);
  platform::SetLastErrorCode(0);
  WChar out[64];
  // For a missing path the call returns 0 and leaves file-not-found.
  EXPECT_EQ(platform::ShortPathName(In(u"missing").c_str(), out, 64), 0u);
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
}

TEST_F(FileMovesContract, TheTemporaryFolderEndsInABackslashAndExists) {
  WChar temp[kPathCapacity];
  uint32_t n = platform::TempFolderPath(kPathCapacity, temp);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, kPathCapacity);
  // n counts characters without the terminator, so the last character is at n - 1.
  EXPECT_EQ(temp[n - 1], u'\\');
  EXPECT_NE(platform::AttributesOf(temp) & win::kFileAttributeDirectory, 0u);
  WChar small[2];
  // A 2-character buffer is too small, so the call returns n + 1, the size needed with the
  // terminator.
  EXPECT_EQ(platform::TempFolderPath(2, small), n + 1);
}

// A folder held open without sharing its deletion cannot be renamed or removed, by anyone, until
// the handle is closed: tree deletion relies on it to keep the path it works below unchanged.
TEST_F(FileMovesContract, AFolderHeldOpenCannotBeRenamedOrRemoved) {
  ASSERT_TRUE(platform::CreateFolder(In(u"held").c_str()));
  // Backup semantics are needed to open a folder as a handle; open-reparse-point opens a link
  // itself rather than its target, and the attributes below confirm this folder is a plain
  // directory.
  platform::FileHandle held = platform::OpenFileHandle(
      In(u"held").c_str(), win::kGenericRead, win::kFileShareRead | win::kFileShareWrite,
      win::kOpenExisting, win::kFileFlagBackupSemantics | win::kFileFlagOpenReparsePoint);
  ASSERT_NE(held, platform::kInvalidHandle);
  uint32_t attributes = platform::HandleAttributes(held);
  EXPECT_TRUE(attributes & win::kFileAttributeDirectory);
  EXPECT_FALSE(attributes & win::kFileAttributeReparsePoint);

  // The handle does not share deletion, so both renaming and removing the folder are refused while
  // it is open.
  EXPECT_EQ(ErrorOfMove(In(u"held"), In(u"moved")), win::kErrorSharingViolation);
  EXPECT_FALSE(platform::RemoveFolder(In(u"held").c_str()));
  EXPECT_TRUE(Exists(In(u"held")));
  // What lies inside stays free to change.
  ASSERT_TRUE(MakeFile(In(u"held\\x.txt")));
  EXPECT_EQ(ErrorOfMove(In(u"held\\x.txt"), In(u"held\\y.txt")), 0u);
  EXPECT_TRUE(platform::RemoveFileAt(In(u"held\\y.txt").c_str()));

  EXPECT_TRUE(platform::CloseFileHandle(held));
  // With the handle closed and y.txt gone, the empty folder can be removed.
  EXPECT_TRUE(platform::RemoveFolder(In(u"held").c_str()));
}
