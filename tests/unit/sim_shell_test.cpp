// The simulated shell where the contract suite cannot reach: junctions (Wine cannot make them),
// COM's start, and link files as files of the simulated file system.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell_files.h"
#include "platform/shell_links.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_shell_links.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/shell_link_file.h"

using SimShell = FreshProcess;

namespace {
// The directory and reparse-point attributes together are how these tests mark a folder as a
// junction.
constexpr uint32_t kJunction = win::kFileAttributeDirectory | win::kFileAttributeReparsePoint;

// ShellDelete takes a list of paths ended by an extra NUL. The appended u'\0' supplies the list's
// end, and c_str adds the string's own terminator. The silent and no-confirmation flags keep the
// call from asking anything, and 0 means success.
int ShellDeleteOne(const std::u16string& path) {
  std::u16string list = path + u'\0';
  return platform::ShellDelete(list.c_str(), win::kFofSilent | win::kFofNoConfirmation);
}
}  // namespace

// The junction still holds data.txt, yet RemoveFolder removes it as a link. The plain folder with
// a file inside is not empty, so RemoveFolder on it fails.
TEST_F(SimShell, AJunctionIsRemovedAsALinkWhateverItLeadsTo) {
  ASSERT_TRUE(sim::MakeFile(u"C:\\a\\link\\data.txt", "x"));
  sim::SetPathAttributes(u"C:\\a\\link", kJunction);
  ASSERT_TRUE(sim::MakeFolder(u"C:\\a\\plain"));
  ASSERT_TRUE(sim::MakeFile(u"C:\\a\\plain\\data.txt", "x"));
  EXPECT_TRUE(platform::RemoveFolder(u"C:\\a\\link"));
  EXPECT_FALSE(sim::PathExists(u"C:\\a\\link"));
  EXPECT_FALSE(platform::RemoveFolder(u"C:\\a\\plain"));
}

// Deleting a tree removes a junction inside it without failing on its contents. The second half
// deletes a junction given directly as the top path.
TEST_F(SimShell, TheShellDeletionRemovesJunctionsAsLinks) {
  ASSERT_TRUE(sim::MakeFile(u"C:\\t\\inner\\data.txt", "x"));
  sim::SetPathAttributes(u"C:\\t\\inner", kJunction);
  ASSERT_TRUE(sim::MakeFile(u"C:\\t\\f.txt", "x"));
  EXPECT_EQ(ShellDeleteOne(u"C:\\t"), 0);
  EXPECT_FALSE(sim::PathExists(u"C:\\t"));

  ASSERT_TRUE(sim::MakeFile(u"C:\\top\\data.txt", "x"));
  sim::SetPathAttributes(u"C:\\top", kJunction);
  EXPECT_EQ(ShellDeleteOne(u"C:\\top"), 0);
  EXPECT_FALSE(sim::PathExists(u"C:\\top"));
}

// Deleting stops at the first file that cannot be removed and reports access denied. The running
// b.exe and c.txt, which comes after it, stay, while a.txt, which comes before it, is already
// gone.
TEST_F(SimShell, TheShellDeletionStopsAtARunningProgram) {
  ASSERT_TRUE(sim::MakeFile(u"C:\\app\\a.txt", "x"));
  ASSERT_TRUE(sim::MakeFile(u"C:\\app\\b.exe", "x"));
  ASSERT_TRUE(sim::MakeFile(u"C:\\app\\c.txt", "x"));
  sim::MarkRunning(u"C:\\app\\b.exe");
  EXPECT_EQ(ShellDeleteOne(u"C:\\app"), int(win::kErrorAccessDenied));
  EXPECT_FALSE(sim::PathExists(u"C:\\app\\a.txt"));  // in search order, before it
  EXPECT_TRUE(sim::PathExists(u"C:\\app\\b.exe"));
  EXPECT_TRUE(sim::PathExists(u"C:\\app\\c.txt"));
}

// The link is seeded with a non-null value to show that the failed creation writes null.
// LiveShellLinks counts link objects not yet released, so it drops from 1 to 0 after the release.
TEST_F(SimShell, ALinkObjectNeedsComStarted) {
  platform::ShellLinkObject link = reinterpret_cast<void*>(1);
  EXPECT_EQ(platform::CreateShellLink(&link), win::kCoENotInitialized);
  EXPECT_EQ(link, nullptr);
  ASSERT_TRUE(platform::OleStart());
  ASSERT_EQ(platform::CreateShellLink(&link), win::kSOk);
  EXPECT_EQ(sim::LiveShellLinks(), 1u);
  EXPECT_EQ(platform::ReleaseShellLink(link), 0u);
  EXPECT_EQ(sim::LiveShellLinks(), 0u);
}

// The link is saved once under a name and a second time with a null name, which goes to the same
// file. The folder then holds one file, whose target comes from the first save and whose
// description from the second. RemoveFileAt deletes it like any other file.
TEST_F(SimShell, ALinkIsAFileOfTheFileSystem) {
  ASSERT_TRUE(platform::OleStart());
  platform::ShellLinkObject link = nullptr;
  platform::PersistFileObject file = nullptr;
  ASSERT_EQ(platform::CreateShellLink(&link), win::kSOk);
  ASSERT_EQ(platform::QueryPersistFile(link, &file), win::kSOk);
  platform::SetLinkPath(link, u"C:\\x.exe");
  ASSERT_TRUE(sim::MakeFolder(u"C:\\links"));
  ASSERT_EQ(platform::SaveLinkFile(file, u"C:\\links\\X.lnk", true), win::kSOk);
  // Saved again without a name, it goes to the file it was last saved as.
  platform::SetLinkDescription(link, u"second");
  EXPECT_EQ(platform::SaveLinkFile(file, nullptr, false), win::kSOk);
  platform::ReleasePersistFile(file);
  platform::ReleaseShellLink(link);

  EXPECT_EQ(sim::FolderNames(u"C:\\links"), std::vector<std::u16string>{u"X.lnk"});
  auto read = ReadShellLinkFile(u"C:\\links\\X.lnk");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, u"C:\\x.exe");
  EXPECT_EQ(read->description, u"second");
  EXPECT_TRUE(platform::RemoveFileAt(u"C:\\links\\X.lnk"));
  EXPECT_FALSE(ReadShellLinkFile(u"C:\\links\\X.lnk"));
}
