// Shell links, the shell's deletion of trees and the shell folders, as the shortcuts rely on
// them, each test in a scratch folder of its own.
#include <optional>
#include <string>
#include <thread>

#include "common/file.h"
#include "common/file_ops.h"
#include "common/strings.h"
#include "contract/contract_machine.h"
#include "integration/shortcuts.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell_files.h"
#include "platform/shell_folders.h"
#include "platform/shell_links.h"
#include "platform/win_constants.h"
#include "support/shell_link_file.h"
#include "support/text.h"

namespace {
// Tests what the shortcuts rely on from the shell: link objects created, filled, saved and loaded;
// tree deletion through the shell's file operation; the CSIDL folder lookup. Each test runs
// against the real machine in its own scratch folder, and In() builds paths inside it. The fixture
// starts OLE on the test thread before any test body, so link objects there live in OLE's
// apartment. LinkObject pairs a link with its persist-file interface and releases both at scope
// end, so tests scope it in a block when the saved file must be checked after release.
class ShellContract : public ScratchContract {
 protected:
  void SetUp() override {
    ScratchContract::SetUp();
    ASSERT_TRUE(platform::OleStart());
  }
};

void MakeFileAt(const std::u16string& path, std::string_view content = "x") {
  ASSERT_TRUE(WriteWhole(path, content)) << Utf8(path);
}

// A path counts as present when its attributes can be read; a missing or unreachable path yields
// the invalid-attributes value.
bool Exists(const std::u16string& path) { return platform::AttributesOf(path.c_str()) != win::kInvalidFileAttributes; }

// The shell's delete takes a list of paths, each terminated, ending with an extra terminator. The
// pushed 0 plus the string's own terminator gives "path\0\0". Silent and no-confirmation keep it
// from showing any dialog, and the result is the shell's own code, 0 on success.
int ShellDeleteOne(const std::u16string& path) {
  std::u16string list = path;
  list.push_back(0);
  return platform::ShellDelete(list.c_str(), win::kFofSilent | win::kFofNoConfirmation);
}

// A link object with its persist-file interface, released at the end of the scope.
struct LinkObject {
  platform::ShellLinkObject link = nullptr;
  platform::PersistFileObject file = nullptr;
  // A failed creation leaves both pointers null, so tests check them before use rather than
  // relying on these expectations.
  LinkObject() {
    EXPECT_EQ(platform::CreateShellLink(&link), win::kSOk);
    if (link) {
      EXPECT_EQ(platform::QueryPersistFile(link, &file), win::kSOk);
    }
  }
  // The persist-file interface is released before the link. Each interface holds its own count, so
  // both releases are needed.
  ~LinkObject() {
    if (file) platform::ReleasePersistFile(file);
    if (link) platform::ReleaseShellLink(link);
  }
};
}  // namespace

// Uninstalling starts COM without OLE (the multithreaded apartment): shell links work there too.
// On a thread of its own, since this one holds OLE's apartment.
TEST_F(ShellContract, ComWithoutOleServesShellLinks) {
  // The link object is created and released inside the thread, between ComStart and ComStop.
  std::u16string target = In(u"app.exe"), lnk = In(u"Mta.lnk");
  MakeFileAt(target);
  std::thread([&] {
    ASSERT_TRUE(platform::ComStart());
    {
      LinkObject o;
      ASSERT_NE(o.file, nullptr);
      EXPECT_EQ(platform::SetLinkPath(o.link, target.c_str()), win::kSOk);
      EXPECT_EQ(platform::SaveLinkFile(o.file, lnk.c_str(), true), win::kSOk);
    }
    platform::ComStop();
  }).join();
  // Checked after join, so the save on the other thread has finished.
  EXPECT_TRUE(Exists(lnk));
}

TEST_F(ShellContract, ALinkIsSavedAndReadBack) {
  std::u16string target = In(u"app.exe"), icon = In(u"theme.ico"), lnk = In(u"App.lnk");
  MakeFileAt(target);
  MakeFileAt(icon);
  {
    LinkObject o;
    ASSERT_TRUE(o.file);
    // Any success code is accepted for the path, while the other setters must answer exactly S_OK.
    EXPECT_TRUE(platform::Succeeded(platform::SetLinkPath(o.link, target.c_str())));
    EXPECT_EQ(platform::SetLinkDescription(o.link, u"An archiver"), win::kSOk);
    EXPECT_EQ(platform::SetLinkIconLocation(o.link, icon.c_str(), 2), win::kSOk);
    EXPECT_EQ(platform::SetLinkArguments(o.link, u"/x \"a b\""), win::kSOk);
    // In(u"") is the scratch folder itself, used as the working folder.
    EXPECT_EQ(platform::SetLinkWorkingDirectory(o.link, In(u"").c_str()), win::kSOk);
    EXPECT_EQ(platform::SaveLinkFile(o.file, lnk.c_str(), true), win::kSOk);
  }
  // The object was released at the end of the block, so the file is read back by ReadShellLinkFile
  // rather than through the object that wrote it.
  EXPECT_TRUE(Exists(lnk));
  auto read = ReadShellLinkFile(lnk);
  ASSERT_TRUE(read);
  EXPECT_EQ(Utf8(read->target), Utf8(target));
  EXPECT_EQ(Utf8(read->description), "An archiver");
  EXPECT_EQ(Utf8(read->icon), Utf8(icon));
  EXPECT_EQ(read->iconIndex, 2);
  // The quotes in the arguments come back verbatim, not parsed or stripped.
  EXPECT_EQ(Utf8(read->arguments), "/x \"a b\"");
  EXPECT_EQ(Utf8(read->workingFolder), Utf8(In(u"")));
}

TEST_F(ShellContract, AFreshLinkHasNoProperties) {
  LinkObject o;
  ASSERT_TRUE(o.link);
  // The buffer starts with "stale" and then 'z', so each empty result proves the getter wrote a
  // terminator itself.
  WChar text[64] = u"stale";
  // With no path set, the getter answers S_FALSE rather than an error.
  EXPECT_EQ(platform::GetLinkPath(o.link, text, 64), win::kSFalse);
  EXPECT_EQ(Text(text), u"");
  text[0] = u'z';
  EXPECT_EQ(platform::GetLinkDescription(o.link, text, 64), win::kSOk);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(platform::SetLinkIconLocation(o.link, u"", 0), win::kSOk);
  // The index starts at 7 so reading 0 shows the getter wrote it.
  int index = 7;
  text[0] = u'z';
  EXPECT_EQ(platform::GetLinkIconLocation(o.link, text, 64, &index), win::kSOk);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(index, 0);
}

TEST_F(ShellContract, InterfacesAreCountedAndReleasedApart) {
  platform::ShellLinkObject link = nullptr;
  platform::PersistFileObject file = nullptr;
  ASSERT_EQ(platform::CreateShellLink(&link), win::kSOk);
  ASSERT_EQ(platform::QueryPersistFile(link, &file), win::kSOk);
  EXPECT_NE(link, file);
  // The release returns the remaining count: 1, because the persist-file interface still holds the
  // object.
  EXPECT_EQ(platform::ReleaseShellLink(link), 1u);
  // The object lives on through its other interface.
  EXPECT_EQ(platform::LoadLinkFile(file, In(u"none.lnk").c_str(), win::kStgmRead), win::HResultFromWin32(2));
  // The last release brings the count to 0.
  EXPECT_EQ(platform::ReleasePersistFile(file), 0u);
}

TEST_F(ShellContract, UpdatingALinkKeepsWhatIsNotSet) {
  std::u16string oldTarget = In(u"old.exe"), newTarget = In(u"new.exe"), lnk = In(u"Keep.lnk");
  MakeFileAt(oldTarget);
  MakeFileAt(newTarget);
  // The arguments are: whether to load an existing link, target, link file, working folder,
  // description, icon and arguments.
  ASSERT_TRUE(WriteShellLink(false, oldTarget.c_str(), lnk.c_str(), In(u"").c_str(), u"Described", oldTarget.c_str(),
                             u"--flag"));
  // Loading the existing link first, the null arguments leave its description, arguments and
  // working folder in place while the target changes.
  ASSERT_TRUE(WriteShellLink(true, newTarget.c_str(), lnk.c_str(), nullptr, nullptr, nullptr, nullptr));
  auto read = ReadShellLinkFile(lnk);
  ASSERT_TRUE(read);
  EXPECT_EQ(Utf8(read->target), Utf8(newTarget));
  EXPECT_EQ(Utf8(read->description), "Described");
  EXPECT_EQ(Utf8(read->arguments), "--flag");
  EXPECT_EQ(Utf8(read->workingFolder), Utf8(In(u"")));
  EXPECT_EQ(Utf8(read->icon), "");  // the icon is set every time: none given is none kept
}

TEST_F(ShellContract, WithoutLoadingALinkIsWrittenAnew) {
  std::u16string target = In(u"app.exe"), lnk = In(u"Anew.lnk");
  MakeFileAt(target);
  ASSERT_TRUE(WriteShellLink(false, target.c_str(), lnk.c_str(), In(u"").c_str(), u"Described", nullptr, u"--flag"));
  // Without loading, the second write starts from a fresh object, so every field given as null
  // comes back empty.
  ASSERT_TRUE(WriteShellLink(false, target.c_str(), lnk.c_str(), nullptr, nullptr, nullptr, nullptr));
  auto read = ReadShellLinkFile(lnk);
  ASSERT_TRUE(read);
  EXPECT_EQ(Utf8(read->target), Utf8(target));
  EXPECT_EQ(Utf8(read->description), "");
  EXPECT_EQ(Utf8(read->arguments), "");
  EXPECT_EQ(Utf8(read->workingFolder), "");
}

TEST_F(ShellContract, SavingIntoAMissingFolderFails) {
  std::u16string target = In(u"app.exe"), lnk = In(u"missing\\App.lnk");
  MakeFileAt(target);
  {
    LinkObject o;
    ASSERT_TRUE(o.file);
    platform::SetLinkPath(o.link, target.c_str());
    // Saving does not create the missing folder; it answers with the path-not-found HRESULT.
    EXPECT_EQ(platform::SaveLinkFile(o.file, lnk.c_str(), true), win::HResultFromWin32(win::kErrorPathNotFound));
  }
  EXPECT_FALSE(WriteShellLink(true, target.c_str(), lnk.c_str(), nullptr, u"d", nullptr, nullptr));
  EXPECT_FALSE(Exists(In(u"missing")));
}

TEST_F(ShellContract, LoadingNeedsALinkFile) {
  std::u16string text = In(u"text.lnk");
  MakeFileAt(text, "this is not a shell link");
  LinkObject o;
  ASSERT_TRUE(o.file);
  EXPECT_EQ(platform::LoadLinkFile(o.file, In(u"none.lnk").c_str(), win::kStgmReadWrite),
            win::HResultFromWin32(win::kErrorFileNotFound));
  // A missing file and a file that is not a link fail differently: file-not-found versus E_FAIL.
  EXPECT_EQ(platform::LoadLinkFile(o.file, text.c_str(), win::kStgmReadWrite), win::kEFail);
  EXPECT_FALSE(ReadShellLinkFile(text));
}

TEST_F(ShellContract, TheShellDeletesATreeWithReadOnlyEntries) {
  std::u16string tree = In(u"tree");
  // The tree has nested, sibling and empty folders, so the delete must walk every kind.
  for (auto folder : {u"tree", u"tree\\sub", u"tree\\a", u"tree\\a\\b", u"tree\\empty"})
    ASSERT_TRUE(platform::CreateFolder(In(folder).c_str()));
  MakeFileAt(In(u"tree\\top.txt"));
  MakeFileAt(In(u"tree\\sub\\ro.txt"));
  MakeFileAt(In(u"tree\\a\\b\\deep.txt"));
  // A read-only file inside a read-only folder: the shell still removes both when deleting the
  // whole tree.
  ASSERT_TRUE(platform::ChangeAttributes(In(u"tree\\sub\\ro.txt").c_str(), win::kFileAttributeReadonly));
  ASSERT_TRUE(platform::ChangeAttributes(In(u"tree\\sub").c_str(), win::kFileAttributeReadonly));
  EXPECT_EQ(ShellDeleteOne(tree), 0);
  EXPECT_FALSE(Exists(tree));
  // Only the tree goes; the scratch folder that holds it stays.
  EXPECT_TRUE(Exists(In(u"")));
}

TEST_F(ShellContract, TheShellsAnswersForWhatItCannotDelete) {
  EXPECT_EQ(ShellDeleteOne(In(u"none")), int(win::kErrorFileNotFound));
  // A missing parent folder gives a different code than a missing final entry.
  EXPECT_EQ(ShellDeleteOne(In(u"none\\deeper")), 0x7C);  // DE_INVALIDFILES
  std::u16string readOnly = In(u"ro.txt");
  MakeFileAt(readOnly);
  ASSERT_TRUE(platform::ChangeAttributes(readOnly.c_str(), win::kFileAttributeReadonly));
  // A single read-only file is refused and kept, unlike the read-only entries inside a tree above.
  EXPECT_EQ(ShellDeleteOne(readOnly), int(win::kErrorAccessDenied));
  EXPECT_TRUE(Exists(readOnly));
  std::u16string plain = In(u"plain.txt");
  MakeFileAt(plain);
  EXPECT_EQ(ShellDeleteOne(plain), 0);
  EXPECT_FALSE(Exists(plain));
}

TEST_F(ShellContract, TheShellStopsAtAFileInUse) {
  std::u16string tree = In(u"busy");
  ASSERT_TRUE(platform::CreateFolder(tree.c_str()));
  MakeFileAt(In(u"busy\\held.txt"));
  // Opened sharing reading only, so no other handle can delete the file while this one is open.
  platform::FileHandle held = platform::OpenFileHandle(In(u"busy\\held.txt").c_str(), win::kGenericRead,
                                                       win::kFileShareRead, win::kOpenExisting, 0);
  ASSERT_NE(held, platform::kInvalidHandle);
  // The deletion stops at the held file with a sharing violation and leaves it in place.
  EXPECT_EQ(ShellDeleteOne(tree), int(win::kErrorSharingViolation));
  EXPECT_TRUE(Exists(In(u"busy\\held.txt")));
  // Closed only after the checks, so the file is still held while they run.
  platform::CloseFileHandle(held);
}

TEST_F(ShellContract, TheShellCannotDeleteTheCurrentFolder) {
  std::u16string tree = In(u"here");
  ASSERT_TRUE(platform::CreateFolder(tree.c_str()));
  MakeFileAt(In(u"here\\file.txt"));
  WChar saved[kPathCapacity];
  ASSERT_GT(platform::ReadCurrentDirectory(kPathCapacity, saved), 0u);
  ASSERT_TRUE(platform::ChangeCurrentDirectory(tree.c_str()));
  // The current folder cannot be removed, so the delete reports a sharing violation.
  EXPECT_EQ(ShellDeleteOne(tree), int(win::kErrorSharingViolation));
  // The old current folder is restored before the checks, so later code does not keep running
  // inside the tree.
  platform::ChangeCurrentDirectory(saved);
  EXPECT_TRUE(Exists(tree));
  // The file inside was deleted even though the folder itself stayed.
  EXPECT_FALSE(Exists(In(u"here\\file.txt")));  // what could go went
}

TEST_F(ShellContract, RemoveFolderTreeTakesFoldersOnly) {
  std::u16string tree = In(u"gone"), file = In(u"stays.txt");
  ASSERT_TRUE(platform::CreateFolder(tree.c_str()));
  ASSERT_TRUE(platform::CreateFolder(In(u"gone\\inner").c_str()));
  MakeFileAt(In(u"gone\\inner\\ro.txt"));
  ASSERT_TRUE(platform::ChangeAttributes(In(u"gone\\inner\\ro.txt").c_str(), win::kFileAttributeReadonly));
  MakeFileAt(file);
  // A tree with a nested read-only file is removed entirely.
  RemoveFolderTree(tree.c_str());
  // Given a file rather than a folder, nothing is removed; given a missing path, the call just
  // returns.
  RemoveFolderTree(file.c_str());
  RemoveFolderTree(In(u"none").c_str());
  EXPECT_FALSE(Exists(tree));
  EXPECT_TRUE(Exists(file));
}

TEST_F(ShellContract, ShellFoldersOfTheShortcutsExist) {
  struct Case {
    int csidl;
    const char16_t* tail;
  } cases[] = {
      {platform::kCsidlDesktopDirectory, u"\\Desktop"},
      {platform::kCsidlCommonDesktopDirectory, u"\\Public\\Desktop"},
      {platform::kCsidlStartMenu, u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {platform::kCsidlCommonStartMenu, u"\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {platform::kCsidlPrograms, u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {platform::kCsidlCommonPrograms, u"\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
  };
  for (const auto& c : cases) {
    WChar folder[kPathCapacity];
    // The CSIDL is streamed into the failure message to tell which case failed.
    ASSERT_TRUE(GetShellFolder(folder, kPathCapacity, c.csidl)) << c.csidl;
    std::u16string path(folder), tail(c.tail);
    // Guards the substr below: with a path shorter than the tail, size() - tail.size() would wrap
    // around and substr would throw.
    ASSERT_GE(path.size(), tail.size());
    // Only the end of the path is compared, case-insensitively, because the user part in front
    // differs per machine.
    EXPECT_EQ(CompareNoCase(path.substr(path.size() - tail.size()).c_str(), tail.c_str()), 0) << Utf8(path);
    EXPECT_TRUE(FileExists(folder)) << Utf8(path);
  }
}

TEST_F(ShellContract, AShellFolderNeedsRoomForAFullPath) {
  WChar folder[260];
  // A capacity of 259 fails even though the desktop path is shorter, and the buffer gets
  // "unknown_folder" instead.
  EXPECT_FALSE(GetShellFolder(folder, 259, platform::kCsidlDesktopDirectory));
  EXPECT_EQ(Text(folder), u"unknown_folder");
  EXPECT_TRUE(GetShellFolder(folder, 260, platform::kCsidlDesktopDirectory));
  WChar small[8];
  // In 8 units the fallback is cut to its first 7 characters plus the terminator: "unknown".
  EXPECT_FALSE(GetShellFolder(small, 8, platform::kCsidlDesktopDirectory));
  EXPECT_EQ(Text(small), u"unknown");
  // A failed lookup writes the same fallback text as a too-small buffer.
  EXPECT_FALSE(GetShellFolder(folder, 260, 0x7FFF));  // no such folder
  EXPECT_EQ(Text(folder), u"unknown_folder");
}
