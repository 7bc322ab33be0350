// Listing, identifying and deleting through handles: tree deletion relies on a folder's listing
// through its handle naming the entries that opening them by path without following them gives
// back (the same volume and file id), and on deletion through the handle taking the entry itself.
#include <algorithm>
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "platform/files.h"
#include "platform/handle_files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
using HandleFilesContract = ScratchContract;

// Opens with backup semantics, which a folder needs before it can be opened as a handle, and with
// open-reparse-point, so a link is opened itself rather than followed. Delete sharing is not
// granted.
platform::FileHandle OpenEntry(const std::u16string& path, uint32_t access) {
  return platform::OpenFileHandle(path.c_str(), access, win::kFileShareRead | win::kFileShareWrite,
                                  win::kOpenExisting, win::kFileFlagBackupSemantics | win::kFileFlagOpenReparsePoint);
}

// Counts any path whose attributes can be read, files and folders alike.
bool Exists(const std::u16string& path) { return platform::AttributesOf(path.c_str()) != win::kInvalidFileAttributes; }

// Collects a whole listing. The first call restarts at the folder's beginning, later calls
// continue from there, and a call that returns zero entries ends the loop.
std::vector<platform::FolderEntry> ListAll(platform::FileHandle folder) {
  std::vector<platform::FolderEntry> all;
  platform::FolderEntry batch[platform::kFolderEntriesAtOnce];
  for (bool restart = true;; restart = false) {
    uint32_t count = platform::ReadFolderEntries(folder, restart, batch);
    if (count == 0) break;
    all.insert(all.end(), batch, batch + count);
  }
  return all;
}
}  // namespace

// The folder holds a.txt, the sub folder and 40 more files named by two letters: "Aa" for i = 0,
// "Ab" for i = 26 and "Nb" for i = 39. These 42 entries plus "." and ".." make the 44 names
// expected below.
TEST_F(HandleFilesContract, AListingThroughTheHandleGivesTheIdsThatOpeningTheEntriesGives) {
  ASSERT_TRUE(platform::CreateFolder(In(u"held").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"held\\a.txt"), "a"));
  ASSERT_TRUE(platform::CreateFolder(In(u"held\\sub").c_str()));
  // More entries than one call gives.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(WriteWhole(In(u"held\\file number " + std::u16string(1, char16_t(u'A' + i % 26)) +
                              std::u16string(1, char16_t(u'a' + i / 26)) + u".txt"),
                           "x"));
  platform::FileHandle held = OpenEntry(In(u"held"), win::kGenericRead);
  ASSERT_NE(held, platform::kInvalidHandle);
  platform::HandleIdentity folder;
  ASSERT_TRUE(platform::IdentifyHandle(held, folder));
  EXPECT_TRUE(folder.attributes & win::kFileAttributeDirectory);

  std::vector<platform::FolderEntry> entries = ListAll(held);
  // The listing must end with no-more-files as the last error, not with some other failure.
  EXPECT_EQ(platform::LastError(), win::kErrorNoMoreFiles);
  std::vector<std::u16string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // After sorting, "." and ".." come first, because every other name begins with a letter, which
  // sorts after '.'.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 44u);
  EXPECT_EQ(names[0], u".");
  EXPECT_EQ(names[1], u"..");
  for (const auto& e : entries) {
    std::u16string name = e.name;
    if (name == u"." || name == u"..") continue;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Each entry is opened by path with read-attributes only. Its volume and file id must equal
    // those the listing reported, and its id must differ from the folder's own.
    platform::FileHandle entry = OpenEntry(In(u"held\\" + name), win::kFileReadAttributes);
    ASSERT_NE(entry, platform::kInvalidHandle);
    platform::HandleIdentity opened;
    ASSERT_TRUE(platform::IdentifyHandle(entry, opened));
    EXPECT_EQ(opened.volume, folder.volume);
    EXPECT_EQ(opened.fileId, e.fileId);
    EXPECT_NE(opened.fileId, folder.fileId);
    // Only "sub" is a directory, both as opened and as the listing reports it.
    EXPECT_EQ(bool(opened.attributes & win::kFileAttributeDirectory), name == u"sub");
    EXPECT_EQ(bool(e.attributes & win::kFileAttributeDirectory), name == u"sub");
    platform::CloseFileHandle(entry);
  }
  // Restarted, it lists from the beginning again.
  EXPECT_EQ(ListAll(held).size(), 44u);
  platform::CloseFileHandle(held);
}

TEST_F(HandleFilesContract, DeletionThroughAHandleTakesTheEntryOnceItIsClosed) {
  ASSERT_TRUE(WriteWhole(In(u"a.txt"), "a"));
  ASSERT_TRUE(platform::CreateFolder(In(u"full").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"full\\b.txt"), "b"));
  ASSERT_TRUE(platform::CreateFolder(In(u"empty").c_str()));

  // Without the right to delete, refused.
  platform::FileHandle file = OpenEntry(In(u"a.txt"), win::kFileReadAttributes);
  ASSERT_NE(file, platform::kInvalidHandle);
  // The handle lacks the delete right, so deletion is refused with access denied.
  EXPECT_FALSE(platform::DeleteThroughHandle(file));
  EXPECT_EQ(platform::LastError(), win::kErrorAccessDenied);
  platform::CloseFileHandle(file);

  file = OpenEntry(In(u"a.txt"), win::kDelete | win::kFileReadAttributes);
  ASSERT_NE(file, platform::kInvalidHandle);
  EXPECT_TRUE(platform::DeleteThroughHandle(file));
  // The handle is closed before the check, since the entry is taken only once its handle is
  // closed.
  platform::CloseFileHandle(file);
  EXPECT_FALSE(Exists(In(u"a.txt")));

  // An empty folder is deleted the same way, given delete and list rights.
  platform::FileHandle folder = OpenEntry(In(u"empty"), win::kDelete | win::kFileListDirectory);
  ASSERT_NE(folder, platform::kInvalidHandle);
  EXPECT_TRUE(platform::DeleteThroughHandle(folder));
  platform::CloseFileHandle(folder);
  EXPECT_FALSE(Exists(In(u"empty")));

  // A folder that holds anything stays.
  folder = OpenEntry(In(u"full"), win::kDelete | win::kFileListDirectory);
  ASSERT_NE(folder, platform::kInvalidHandle);
  // The result is not checked here; the test only requires that the folder and its file remain.
  platform::DeleteThroughHandle(folder);
  platform::CloseFileHandle(folder);
  EXPECT_TRUE(Exists(In(u"full\\b.txt")));
}

TEST_F(HandleFilesContract, AReadOnlyFileIsDeletedThroughItsHandleOnceItsAttributesAreChanged) {
  ASSERT_TRUE(WriteWhole(In(u"r.txt"), "r"));
  ASSERT_TRUE(platform::ChangeAttributes(In(u"r.txt").c_str(), win::kFileAttributeReadonly));
  // Write-attributes is requested as well, because the read-only bit must be cleared through this
  // same handle before deletion.
  platform::FileHandle file = OpenEntry(In(u"r.txt"), win::kDelete | win::kFileReadAttributes | win::kFileWriteAttributes);
  ASSERT_NE(file, platform::kInvalidHandle);
  // Normal replaces the whole attribute set, which drops the read-only bit, as the next check
  // confirms.
  EXPECT_TRUE(platform::ChangeHandleAttributes(file, win::kFileAttributeNormal));
  EXPECT_EQ(platform::HandleAttributes(file) & win::kFileAttributeReadonly, 0u);
  EXPECT_TRUE(platform::DeleteThroughHandle(file));
  platform::CloseFileHandle(file);
  EXPECT_FALSE(Exists(In(u"r.txt")));
}
