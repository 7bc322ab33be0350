// The archiver's shortcuts on a simulated Windows 10 (and XP) profile of the user "root".
#include "integration/shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/file_moves.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_shell_links.h"
#include "platform/win_constants.h"
#include "support/call_order.h"
#include "support/fake_settings_file.h"
#include "support/fresh_process.h"
#include "support/shell_link_file.h"
#include "support/text.h"

namespace {
// Paths of the simulated machine that the tests compare with text read back from links and
// folders. The comparisons are exact string equality, so each constant must spell its path exactly
// as the simulation reports it.
constexpr const char16_t* kInstall = u"C:\\Program Files (x86)\\Norvex";
constexpr const char16_t* kArchiver = u"C:\\Program Files (x86)\\Norvex\\Norvex.exe";
constexpr const char16_t* kTheme = u"C:\\Program Files (x86)\\Norvex\\Themes\\dark.ico";
constexpr const char16_t* kUserDesktop = u"C:\\users\\root\\Desktop";
constexpr const char16_t* kUserDesktopLink = u"C:\\users\\root\\Desktop\\Norvex.lnk";
constexpr const char16_t* kCommonDesktopLink = u"C:\\users\\Public\\Desktop\\Norvex.lnk";
constexpr const char16_t* kUserStartMenu = u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
// The all users' Start menu link sits in the Start Menu folder itself, not under Programs, unlike
// the two group folders below.
constexpr const char16_t* kCommonStartLink = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Norvex.lnk";
constexpr const char16_t* kUserStartLink =
    u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Norvex.lnk";
constexpr const char16_t* kUserPrograms = u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char16_t* kUserGroup =
    u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";
constexpr const char16_t* kCommonPrograms = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr const char16_t* kCommonGroup = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";
// The executable's own texts: strings 5102 to 5105 and 5115.
constexpr const char16_t* kDescription =
    u"Norvex is an archiver for Windows: it creates and unpacks archives of many formats.";

// Joins with exactly one backslash, so callers pass folders without a trailing one; a folder
// ending in a backslash would give two.
std::u16string In(std::u16string_view folder, std::u16string_view name) {
  return std::u16string(folder) + u"\\" + std::u16string(name);
}

// Only these three switches are set; any other field keeps what a default-constructed
// IntegrationOptions gives it, as the all-false record in a later test does.
IntegrationOptions Options(bool desktop, bool startMenu, bool programs) {
  IntegrationOptions o;
  o.Desktop = desktop;
  o.StartMenu = startMenu;
  o.Programs = programs;
  return o;
}

// Converts the entries to UTF-8 so gtest can print them on failure. The expectations below list
// names in plain character order, e.g. "Norvex help file.lnk" before "Norvex help.lnk" because a
// space sorts before a dot.
std::vector<std::string> Names(std::u16string_view folder) {
  std::vector<std::string> names;
  for (const auto& n : sim::FolderNames(folder)) names.push_back(Utf8(n));
  return names;
}

// A link in the simulated file system made as another program (or an earlier run) left it.
void PlaceLink(const std::u16string& path, const WChar* target, const WChar* arguments = nullptr) {
  // ASSERT_TRUE in a void helper returns only from the helper, so a failed write marks the test
  // failed but the caller carries on. The "left before" description lets a rewritten link be told
  // apart.
  ASSERT_TRUE(WriteShellLink(false, target, path.c_str(), nullptr, u"left before", nullptr, arguments));
}

class Shortcuts : public FreshProcess {
 protected:
  // Each test starts with COM running, the executable's strings reachable and every group item's
  // target present in the install folder.
  void SetUp() override {
    FreshProcess::SetUp();
    // Both instances point at the simulated executable module, so the description and the group
    // item names come from that module's string table.
    Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
    // Needed because WriteShellLink fails while COM is not started on the thread, as
    // WriteShellLinkFailures shows at its end.
    ASSERT_TRUE(platform::OleStart());
    for (auto name : {u"Norvex.exe", u"Norvex.chm", u"Nvx.txt", u"WhatsNew.txt"})
      ASSERT_TRUE(sim::MakeFile(In(kInstall, name), "file"));
    ASSERT_TRUE(sim::MakeFile(kTheme, "icon"));
  }
  // Runs after each case of the looping tests too, since those call SetUp and TearDown by hand, so
  // a leaked link object is pinned to its case.
  void TearDown() override { EXPECT_EQ(sim::LiveShellLinks(), 0u) << "a link object was not released"; }

  // On a missing link it records a failure and returns an empty ShellLinkFile, so the field checks
  // that follow fail on empty strings instead of crashing.
  static ShellLinkFile Link(const std::u16string& path) {
    auto read = ReadShellLinkFile(path);
    EXPECT_TRUE(read) << "no shell link at " << Utf8(path);
    return read.value_or(ShellLinkFile{});
  }
};

struct GroupItemCase {
  const char16_t* link;
  const char16_t* target;
  bool themeIcon;
};
// Only the executable's link takes the theme icon passed to CreateShortcuts; the three document
// links keep their targets' own icons.
constexpr GroupItemCase kGroupItems[] = {
    {u"Norvex.lnk", u"Norvex.exe", true},
    {u"Norvex help.lnk", u"Norvex.chm", false},
    {u"Norvex help file.lnk", u"Nvx.txt", false},
    {u"What is new.lnk", u"WhatsNew.txt", false},
};
}  // namespace

TEST_F(Shortcuts, DefaultsFillBothProgramGroups) {
  // The filler text shows whether CreateShortcuts wrote the buffer at all; here it must be
  // replaced by the all users' group.
  WChar group[kPathCapacity] = u"untouched";
  CreateShortcuts(Options(false, false, true), group, kPathCapacity, kTheme);

  EXPECT_EQ(Text(group), kCommonGroup);
  for (auto folder : {kUserGroup, kCommonGroup}) {
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Norvex help file.lnk", "Norvex help.lnk", "Norvex.lnk",
                                                       "What is new.lnk"}))
        << Utf8(folder);
    for (const auto& item : kGroupItems) {
      SCOPED_TRACE(Utf8(item.link));
      ShellLinkFile link = Link(In(folder, item.link));
      EXPECT_EQ(Utf8(link.target), Utf8(In(kInstall, item.target)));
      EXPECT_EQ(Utf8(link.description), Utf8(kDescription));
      // Group items get the user's desktop as their working folder, whereas the desktop link gets
      // none.
      EXPECT_EQ(Utf8(link.workingFolder), Utf8(kUserDesktop));
      EXPECT_EQ(Utf8(link.icon), item.themeIcon ? Utf8(kTheme) : "");
      EXPECT_EQ(link.iconIndex, 0);
      EXPECT_EQ(Utf8(link.arguments), "");
    }
  }
  // Desktop and Start menu are off: nothing there.
  for (auto path : {kUserDesktopLink, kCommonDesktopLink, kCommonStartLink, kUserStartLink})
    EXPECT_FALSE(sim::PathExists(path)) << Utf8(path);
}

TEST_F(Shortcuts, WithoutATargetFileItsItemIsLeftOut) {
  // With Nvx.txt gone, "Norvex help file.lnk" must be missing from both groups while the other
  // three items stay.
  ASSERT_TRUE(sim::RemovePath(In(kInstall, u"Nvx.txt")));
  // A null buffer with capacity zero reports no group, and a null theme leaves the executable's
  // link with an empty icon path.
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  for (auto folder : {kUserGroup, kCommonGroup}) {
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Norvex help.lnk", "Norvex.lnk", "What is new.lnk"}));
    EXPECT_EQ(Utf8(Link(In(folder, u"Norvex.lnk")).icon), "");  // no theme icon: the target's own
  }
}

TEST_F(Shortcuts, TranslatedNamesBecomePlainFileNamesInTheGroup) {
  // Edits the simulated module's string table in place; the lookup is reset afterwards so the next
  // run reads the changed texts.
  auto& strings = sim::FindModule(sim::kExeModule)->strings;
  auto translate = [&](uint32_t id, const char16_t* text) {
    for (auto& [key, value] : strings)
      if (key == id) value = text;
  };
  // The backslash is dropped and the dots kept, giving "..Norvex help.lnk" inside the group rather
  // than a link one folder up.
  translate(IDS_NORVEXHELP, u"..\\Norvex help");
  // The colon and the question mark are dropped, giving "Norvex Hilfe.lnk".
  translate(IDS_NVXHELP, u"Norvex: Hilfe?");
  translate(IDS_WHATSNEW, u"..");                          // nothing is left: no shortcut
  translate(IDS_WHATSNEWNAME, u"..\\..\\WhatsNew.txt");  // the target stays beside the tool
  // The target name is reduced the same way, "..\\..\\WhatsNew.txt" becoming "....WhatsNew.txt" in
  // the install folder; the file is made so that this item has an existing target.
  ASSERT_TRUE(sim::MakeFile(In(kInstall, u"....WhatsNew.txt"), "file"));
  ResetStringLookup();
  // The instances are set again after the reset, as in SetUp, before the next CreateShortcuts run.
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  EXPECT_EQ(Names(kCommonGroup), (std::vector<std::string>{"..Norvex help.lnk", "Norvex Hilfe.lnk", "Norvex.lnk"}));
  // No link may land in the Programs folder itself through a name made of dots.
  EXPECT_EQ(Names(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"), std::vector<std::string>{"Norvex"})
      << "nothing beside the group";
  translate(IDS_WHATSNEW, u"What is new");
  ResetStringLookup();
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  // Now that the link name is usable again, the item appears and points at the reduced target
  // name.
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  EXPECT_EQ(Utf8(Link(In(kCommonGroup, u"What is new.lnk")).target), Utf8(In(kInstall, u"....WhatsNew.txt")));
}

TEST_F(Shortcuts, AGroupIsEmptiedOfFilesButKeepsItsSubfolders) {
  // Not elevated, the user's group is the tool's own and is emptied of every file before the items
  // are written.
  sim::machine().token.elevated = false;
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Old tool.lnk"), "old"));
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"readme.txt"), "notes"));
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Extras\\Plugin.lnk"), "plugin"));
  // The old link carries "--old"; empty arguments afterwards show it was deleted and written anew,
  // unlike the desktop link, which is updated in place.
  PlaceLink(In(kUserGroup, u"Norvex.lnk"), u"C:\\Old\\Norvex.exe", u"--old");

  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);

  EXPECT_EQ(Names(kUserGroup), (std::vector<std::string>{"Extras", "Norvex help file.lnk", "Norvex help.lnk",
                                                         "Norvex.lnk", "What is new.lnk"}));
  // Subfolders and what they hold survive the emptying.
  EXPECT_EQ(Names(In(kUserGroup, u"Extras")), std::vector<std::string>{"Plugin.lnk"});
  // The group's own link was deleted with the rest, so nothing of the old one survives.
  EXPECT_EQ(Utf8(Link(In(kUserGroup, u"Norvex.lnk")).arguments), "");
}

TEST_F(Shortcuts, ProgramsOffRemovesBothGroupsWithAllTheyHold) {
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  // A read-only file two folders deep must not keep either group from going.
  ASSERT_TRUE(sim::MakeFile(In(kCommonGroup, u"Extras\\deep\\locked.txt"), "x", win::kFileAttributeReadonly));
  WChar group[kPathCapacity] = u"untouched";

  CreateShortcuts(Options(false, false, false), group, kPathCapacity, nullptr);

  EXPECT_FALSE(sim::PathExists(kUserGroup));
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  // Only the groups go; the Programs folders that hold them stay.
  EXPECT_TRUE(sim::PathExists(kUserPrograms));
  EXPECT_TRUE(sim::PathExists(kCommonPrograms));
  EXPECT_EQ(Text(group), u"untouched");  // no group to report
}

// A group that is a junction is not removed, and nothing reached through it is deleted.
TEST_F(Shortcuts, AGroupThatIsAJunctionIsLeftAlone) {
  sim::machine().token.elevated = false;
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Norvex.lnk"), "elsewhere"));
  sim::SetPathAttributes(kUserGroup, win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
  EXPECT_TRUE(sim::PathExists(In(kUserGroup, u"Norvex.lnk")));
  // No folder removal is attempted at all: the junction is left standing and the all users' group
  // is absent, so nothing remains to remove there.
  EXPECT_EQ(sim::CountCalls("RemoveDirectoryW"), 0u);  // the common group does not exist
}

// Elevated, the user's group is wherever the user's registry points, maybe at a folder of
// someone else's with the group's name: only the tool's own shortcuts go there, by name.
TEST_F(Shortcuts, ElevatedTheUsersGroupLosesOnlyTheToolsOwnShortcuts) {
  // Elevated, a group found filled with other files is neither emptied on writing nor removed on
  // removal; only the tool's shortcut names go.
  sim::machine().token.elevated = true;
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"readme.txt"), "someone else's"));
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Data\\keep.txt"), "someone else's"));

  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  EXPECT_EQ(sim::FileContent(In(kUserGroup, u"readme.txt")), "someone else's") << "not emptied when filled";
  EXPECT_TRUE(sim::PathExists(In(kUserGroup, u"Norvex.lnk")));

  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
  // Removal took the tool's links by name and left the other file and the subfolder with its
  // content.
  EXPECT_EQ(Names(kUserGroup), (std::vector<std::string>{"Data", "readme.txt"}));
  EXPECT_EQ(sim::FileContent(In(kUserGroup, u"Data\\keep.txt")), "someone else's");
  // The all users' group is removed whole even when elevated.
  EXPECT_FALSE(sim::PathExists(kCommonGroup)) << "the machine's group is the tool's alone";

  // Holding only the tool's shortcuts, the group goes with them; a junction on the way keeps all.
  ASSERT_TRUE(sim::RemovePath(kUserGroup));
  // A fresh group holds only the tool's four links, so once they go it is empty and is removed
  // too.
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
  EXPECT_FALSE(sim::PathExists(kUserGroup));
  EXPECT_TRUE(sim::PathExists(kUserPrograms));

  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  ASSERT_TRUE(sim::MakeFile(u"C:\\Elsewhere\\Norvex.lnk", "someone else's"));
  ASSERT_TRUE(sim::RemovePath(kUserGroup));
  ASSERT_TRUE(sim::MakeFolder(kUserGroup));
  // The group now leads to C:\Elsewhere, which holds a file named like the tool's link; removal
  // must not delete it through the junction.
  ASSERT_TRUE(sim::MakeJunction(kUserGroup, u"C:\\Elsewhere"));
  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
  EXPECT_EQ(sim::FileContent(u"C:\\Elsewhere\\Norvex.lnk"), "someone else's");
}

// Writing into a junction group keeps the files already there and still puts the tool's link in.
TEST_F(Shortcuts, AGroupThatIsAJunctionKeepsTheFilesItLeadsTo) {
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"notes.txt"), "someone else's"));
  sim::SetPathAttributes(kUserGroup, win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  EXPECT_EQ(sim::FileContent(In(kUserGroup, u"notes.txt")), "someone else's");
  EXPECT_TRUE(sim::PathExists(In(kUserGroup, u"Norvex.lnk")));
}

// A junction inside a group is removed as a link, so the group becomes empty and goes too.
TEST_F(Shortcuts, AJunctionInsideAGroupGoesAsALink) {
  std::u16string junction = In(kCommonGroup, u"Shared");
  ASSERT_TRUE(sim::MakeFile(In(junction, u"data.txt"), "what the junction leads to"));
  sim::SetPathAttributes(junction, win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
  ASSERT_TRUE(sim::MakeFile(In(kCommonGroup, u"Norvex.lnk"), "link"));

  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);

  EXPECT_FALSE(sim::PathExists(kCommonGroup));
}

TEST_F(Shortcuts, ATreeWhoseJunctionCannotBeUnlinkedIsLeftAlone) {
  std::u16string junction = In(kCommonGroup, u"Shared");
  ASSERT_TRUE(sim::MakeFile(In(junction, u"data.txt"), "what the junction leads to"));
  sim::SetPathAttributes(junction, win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
  // With both calls that could remove the junction failing as set up here, the tree is left
  // standing and the file behind the junction stays.
  sim::FailCall("RemoveDirectoryW", win::kErrorAccessDenied, 0, -1);
  sim::FailCall("SetFileInformationByHandle", win::kErrorAccessDenied, 0, -1);

  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);

  EXPECT_TRUE(sim::PathExists(In(junction, u"data.txt")));
}

// The desktop link is updated on the user's desktop if one is there; otherwise it is written to
// the all users' desktop.
TEST_F(Shortcuts, TheDesktopLinkIsUpdatedWhereItIsElseMadeForAllUsers) {
  struct Case {
    bool onUserDesktop;
    const char16_t* expected;
    const char16_t* absent;
  } cases[] = {
      {true, kUserDesktopLink, kCommonDesktopLink},
      {false, kCommonDesktopLink, kUserDesktopLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onUserDesktop ? "link on the user's desktop" : "no link on the user's desktop");
    // Each case starts from a fresh SetUp and ends with its own TearDown, so the case's
    // link-release check runs before the next one.
    SetUp();
    // The placed link carries "--keep"; finding it still there afterwards shows the link was
    // updated rather than rewritten.
    if (c.onUserDesktop) PlaceLink(kUserDesktopLink, u"C:\\Old\\Norvex.exe", u"--keep");

    CreateShortcuts(Options(true, false, false), nullptr, 0, kTheme);

    EXPECT_FALSE(sim::PathExists(c.absent));
    ShellLinkFile link = Link(c.expected);
    EXPECT_EQ(Utf8(link.target), Utf8(kArchiver));
    EXPECT_EQ(Utf8(link.description), Utf8(kDescription));
    EXPECT_EQ(Utf8(link.icon), Utf8(kTheme));
    // The desktop link has no working folder, unlike the Start menu and group links.
    EXPECT_EQ(Utf8(link.workingFolder), "");
    EXPECT_EQ(Utf8(link.arguments), c.onUserDesktop ? "--keep" : "");  // an updated link keeps the rest
    TearDown();
  }
}

// Desktop off deletes only one link: the user's if it exists, else the all users'. E.g. with both
// present, the user's goes and the all users' one stays.
TEST_F(Shortcuts, DesktopOffDeletesOneDesktopLink) {
  struct Case {
    bool user, common;
    bool userAfter, commonAfter;
  } cases[] = {
      {true, true, false, true},
      {false, true, false, false},
      {true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "user " << c.user << ", all users " << c.common);
    SetUp();
    if (c.user) PlaceLink(kUserDesktopLink, kArchiver);
    if (c.common) PlaceLink(kCommonDesktopLink, kArchiver);
    CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
    EXPECT_EQ(sim::PathExists(kUserDesktopLink), c.userAfter);
    EXPECT_EQ(sim::PathExists(kCommonDesktopLink), c.commonAfter);
    TearDown();
  }
}

// Windows 6.0 and later get the all users' Start menu link; 5.1 gets the user's.
TEST_F(Shortcuts, TheStartMenuLinkIsForAllUsersSinceVistaAndTheUsersBefore) {
  struct Case {
    uint32_t major, minor;
    const char16_t* expected;
    const char16_t* absent;
  } cases[] = {
      {10, 0, kCommonStartLink, kUserStartLink},
      {6, 0, kCommonStartLink, kUserStartLink},
      {5, 1, kUserStartLink, kCommonStartLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Windows " << c.major << "." << c.minor);
    SetUp();
    sim::machine().os.major = c.major;
    sim::machine().os.minor = c.minor;
    CreateShortcuts(Options(false, true, false), nullptr, 0, kTheme);
    EXPECT_FALSE(sim::PathExists(c.absent));
    ShellLinkFile link = Link(c.expected);
    EXPECT_EQ(Utf8(link.target), Utf8(kArchiver));
    EXPECT_EQ(Utf8(link.description), Utf8(kDescription));
    EXPECT_EQ(Utf8(link.workingFolder), Utf8(kUserDesktop));
    EXPECT_EQ(Utf8(link.icon), Utf8(kTheme));

    // Start menu off removes the link from the same place it was written for that version.
    CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
    EXPECT_FALSE(sim::PathExists(c.expected));
    TearDown();
  }
}

// On 5.1, a missing user desktop stops the run after its first folder lookup, so no link is
// deleted.
TEST_F(Shortcuts, OnXpWithoutTheUsersDesktopNothingHappens) {
  sim::machine().os.major = 5;
  sim::machine().os.minor = 1;
  PlaceLink(kCommonDesktopLink, kArchiver);
  PlaceLink(kUserStartLink, kArchiver);
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Norvex.lnk"), "link"));
  ASSERT_TRUE(sim::RemovePath(kUserDesktop));
  size_t before = sim::CallLog().size();

  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);

  EXPECT_TRUE(sim::PathExists(kCommonDesktopLink));
  EXPECT_TRUE(sim::PathExists(kUserStartLink));
  EXPECT_TRUE(sim::PathExists(kUserGroup));
  // Keeps only the calls made during the run under test.
  std::vector<std::string> calls(sim::CallLog().begin() + long(before), sim::CallLog().end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SHGetFolderPathW"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeleteFileW"), 0);
}

// Since Vista, the links that take the user's desktop as working folder are still made, only with
// an empty working folder.
TEST_F(Shortcuts, SinceVistaWithoutTheUsersDesktopTheRestIsMadeWithoutAWorkingFolder) {
  ASSERT_TRUE(sim::RemovePath(kUserDesktop));
  CreateShortcuts(Options(true, true, true), nullptr, 0, nullptr);
  EXPECT_EQ(Utf8(Link(kCommonDesktopLink).target), Utf8(kArchiver));
  EXPECT_EQ(Utf8(Link(kCommonStartLink).workingFolder), "");
  EXPECT_EQ(Utf8(Link(In(kCommonGroup, u"Norvex.lnk")).workingFolder), "");
}

TEST_F(Shortcuts, NothingIsDoneWhereTheShellCannotNameAFolder) {
  // A placeholder folder name would be taken relative to the current directory.
  sim::SetCurrentFolder(u"C:\\work");
  ASSERT_TRUE(sim::MakeFile(u"C:\\work\\unknown_folder\\Norvex\\keep.txt", "mine"));
  ASSERT_TRUE(sim::MakeFile(u"C:\\work\\unknown_folder\\Norvex.lnk", "mine"));
  // Removing these folders leaves the shell unable to name them, which is the case under test.
  ASSERT_TRUE(sim::RemovePath(kUserPrograms));
  ASSERT_TRUE(sim::RemovePath(u"C:\\users\\Public\\Desktop"));
  ASSERT_TRUE(sim::RemovePath(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"));

  CreateShortcuts(Options(false, false, false), nullptr, 0, nullptr);
  EXPECT_EQ(sim::FileContent(u"C:\\work\\unknown_folder\\Norvex\\keep.txt"), "mine");
  EXPECT_EQ(sim::FileContent(u"C:\\work\\unknown_folder\\Norvex.lnk"), "mine");

  WChar group[kPathCapacity] = u"untouched";
  CreateShortcuts(Options(true, true, true), group, kPathCapacity, nullptr);
  EXPECT_EQ(sim::FileContent(u"C:\\work\\unknown_folder\\Norvex\\keep.txt"), "mine");
  EXPECT_EQ(sim::FileContent(u"C:\\work\\unknown_folder\\Norvex.lnk"), "mine");
  // No group item was written into the relative folder either.
  EXPECT_EQ(Names(u"C:\\work\\unknown_folder\\Norvex"), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(Text(group), u"untouched");
}

TEST_F(Shortcuts, RemovalWithAnAllFalseRecordTakesEverythingAndReportsNothing) {
  CreateShortcuts(Options(true, true, true), nullptr, 0, kTheme);
  for (auto path : {kCommonDesktopLink, kCommonStartLink, kUserGroup, kCommonGroup})
    ASSERT_TRUE(sim::PathExists(path)) << Utf8(path);

  CreateShortcuts(IntegrationOptions{}, nullptr, 0, nullptr);

  for (auto path : {kCommonDesktopLink, kUserDesktopLink, kCommonStartLink, kUserStartLink, kUserGroup, kCommonGroup})
    EXPECT_FALSE(sim::PathExists(path)) << Utf8(path);
  // Four items in each of two groups plus the desktop and Start menu links make 10 saves, all from
  // the first run; removal saves nothing.
  EXPECT_EQ(sim::CountCalls("IPersistFile::Save"), 4u + 4u + 2u);  // only the setup run saved
}

// With integration off in the settings file, CreateShortcuts makes no platform call at all, yet
// still loads the settings.
TEST_F(Shortcuts, WithIntegrationSwitchedOffNothingIsTouched) {
  PlaceLink(kCommonDesktopLink, kArchiver);
  ASSERT_TRUE(sim::MakeFile(In(kUserGroup, u"Norvex.lnk"), "link"));
  FakeSettingsFile& settings = UseFakeSettingsFile();
  settings.integration = false;
  size_t before = sim::CallLog().size();
  WChar group[kPathCapacity] = u"untouched";

  CreateShortcuts(Options(true, true, true), group, kPathCapacity, nullptr);
  CreateShortcuts(IntegrationOptions{}, group, kPathCapacity, nullptr);

  // Neither run logged a single call, so no folder was looked up and no link was written or
  // deleted.
  EXPECT_EQ(sim::CallLog().size(), before);
  EXPECT_TRUE(sim::PathExists(kCommonDesktopLink));
  EXPECT_TRUE(sim::PathExists(In(kUserGroup, u"Norvex.lnk")));
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  EXPECT_EQ(Text(group), u"untouched");
  EXPECT_GE(settings.loadCalls, 1);
}

TEST_F(Shortcuts, ASettingsFileThatAllowsIntegrationChangesNothing) {
  UseFakeSettingsFile().integration = true;
  CreateShortcuts(Options(false, false, true), nullptr, 0, nullptr);
  EXPECT_TRUE(sim::PathExists(In(kCommonGroup, u"Norvex.lnk")));
}

// The buffer gets the all users' group when the shell knows that Programs folder, else the user's,
// and is truncated to the capacity given.
TEST_F(Shortcuts, TheReportedGroupIsTheAllUsersOneWhenItExists) {
  struct Case {
    bool commonPrograms;  // the shell knows the all users' programs folder
    size_t capacity;
    const char16_t* expected;
  } cases[] = {
      {true, kPathCapacity, kCommonGroup},
      {false, kPathCapacity, kUserGroup},
      {true, 12, u"C:\\ProgramD"},
  };
  for (const auto& c : cases) {
    SetUp();
    if (!c.commonPrograms) {
      ASSERT_TRUE(sim::RemovePath(kCommonPrograms));
    }
    WChar group[kPathCapacity] = u"untouched";
    CreateShortcuts(Options(false, false, true), group, c.capacity, nullptr);
    EXPECT_EQ(Utf8(group), Utf8(c.expected));
    TearDown();
  }
}

TEST_F(Shortcuts, TheUsersGroupIsReportedWhenTheAllUsersOneCannotBeMade) {
  // With the all users' group failing to be made, the user's group is reported and still gets all
  // four items.
  sim::FailCall("CreateDirectoryW", win::kErrorAccessDenied, 1, 1);  // the second: the all users' group
  WChar group[kPathCapacity] = u"untouched";
  CreateShortcuts(Options(false, false, true), group, kPathCapacity, nullptr);
  EXPECT_EQ(Utf8(group), Utf8(kUserGroup));
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  EXPECT_EQ(Names(kUserGroup).size(), 4u);
}

// Both interfaces are released after the save, and the existing link is loaded before the setters
// run.
TEST_F(Shortcuts, WriteShellLinkMakesItsCallsInOrderAndReleasesBoth) {
  ASSERT_TRUE(WriteShellLink(true, kArchiver, kCommonDesktopLink, kUserDesktop, u"d", kTheme, u"-a"));
  EXPECT_TRUE(CalledInOrder({"CoCreateInstance", "QueryInterface", "IPersistFile::Load", "IShellLinkW::SetPath",
                             "IShellLinkW::SetDescription", "IShellLinkW::SetIconLocation",
                             "IShellLinkW::SetArguments", "IShellLinkW::SetWorkingDirectory", "IPersistFile::Save",
                             "Release", "Release"}));
  ShellLinkFile link = Link(kCommonDesktopLink);
  EXPECT_EQ(Utf8(link.arguments), "-a");
  EXPECT_EQ(Utf8(link.workingFolder), Utf8(kUserDesktop));
}

TEST_F(Shortcuts, WriteShellLinkFailures) {
  struct Case {
    const char* call;
    uint32_t error;
  } cases[] = {
      {"CoCreateInstance", 0x80040154u},  // REGDB_E_CLASSNOTREG
      {"QueryInterface", 0x80004002u},    // E_NOINTERFACE
      {"IPersistFile::Save", 0x80070005u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    SetUp();
    sim::FailCall(c.call, c.error);
    EXPECT_FALSE(WriteShellLink(true, kArchiver, kCommonDesktopLink, nullptr, u"d", nullptr, nullptr));
    EXPECT_FALSE(sim::PathExists(kCommonDesktopLink));
    EXPECT_EQ(sim::LiveShellLinks(), 0u);
    TearDown();
  }
  // COM not started on the thread.
  SetUp();
  // After COM is stopped, the write fails; the fixture's TearDown still runs afterwards.
  platform::OleStop();
  EXPECT_FALSE(WriteShellLink(true, kArchiver, kCommonDesktopLink, nullptr, u"d", nullptr, nullptr));
}

// A failed save of the first link does not stop the rest: the Start menu link and all four group
// items are still written.
TEST_F(Shortcuts, AFailedSaveDoesNotStopTheNextOnes) {
  sim::FailCall("IPersistFile::Save", 0x80070005u);  // the desktop link
  CreateShortcuts(Options(true, true, true), nullptr, 0, nullptr);
  EXPECT_FALSE(sim::PathExists(kCommonDesktopLink));
  EXPECT_TRUE(sim::PathExists(kCommonStartLink));
  EXPECT_EQ(Names(kCommonGroup).size(), 4u);
}

TEST_F(Shortcuts, RemoveFolderTreeTakesOnlyFoldersItCanNameWhole) {
  std::u16string deep = u"C:\\deep";
  while (deep.size() < kPathCapacity) deep += u"\\abcdefghij";
  ASSERT_TRUE(sim::MakeFolder(deep));
  ASSERT_TRUE(sim::MakeFile(u"C:\\plain\\sub\\f.txt", "x"));

  RemoveFolderTree(deep.c_str());                // cut short, it would name another folder
  RemoveFolderTree(u"C:\\deep");                 // holds a folder it cannot name
  RemoveFolderTree(u"C:\\plain\\sub\\f.txt");  // a file
  RemoveFolderTree(u"C:\\nowhere");
  EXPECT_TRUE(sim::PathExists(deep));
  EXPECT_TRUE(sim::PathExists(u"C:\\plain\\sub\\f.txt"));
  // None of the four refusals reached a folder removal.
  EXPECT_EQ(sim::CountCalls("RemoveDirectoryW"), 0u);

  sim::SetPathAttributes(u"C:\\plain\\sub\\f.txt", win::kFileAttributeReadonly);
  RemoveFolderTree(u"C:\\plain");
  // Read-only files do not keep a tree from going.
  EXPECT_FALSE(sim::PathExists(u"C:\\plain")) << "read-only files go too";
}

// The tree lies where a standard user writes: a link on the way to it, or one that replaces a
// folder of it while the deletion runs, must never lead the deletion elsewhere.
TEST_F(Shortcuts, RemoveFolderTreeNeverGoesThroughALink) {
  constexpr uint32_t kLink = win::kFileAttributeDirectory | win::kFileAttributeReparsePoint;
  ASSERT_TRUE(sim::MakeFile(u"C:\\Temp\\Tree\\victim.txt", "someone else's"));
  // A link on the way to the tree stops the deletion before any file or folder is removed.
  sim::SetPathAttributes(u"C:\\Temp", kLink);
  RemoveFolderTree(u"C:\\Temp\\Tree");
  EXPECT_TRUE(sim::PathExists(u"C:\\Temp\\Tree\\victim.txt")) << "a link on the way";
  EXPECT_EQ(sim::CountCalls("DeleteFileW") + sim::CountCalls("RemoveDirectoryW"), 0u);

  // A link inside the tree.
  ASSERT_TRUE(sim::MakeFile(u"C:\\Inside\\Tree\\Sub\\victim.txt", "someone else's"));
  sim::SetPathAttributes(u"C:\\Inside\\Tree\\Sub", kLink);
  RemoveFolderTree(u"C:\\Inside\\Tree");
  EXPECT_FALSE(sim::PathExists(u"C:\\Inside\\Tree"));
  // Two handle-based deletions: the link inside the tree as a link, then the tree itself.
  EXPECT_EQ(sim::CountCalls("SetFileInformationByHandle"), 2u) << "the link and the tree, nothing through the link";

  // Listed as a folder, made a link before it is entered.
  ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\Sub\\victim.txt", "someone else's"));
  ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\own.txt", "the tool's"));
  // Sub is made a link after the listing saw it as a folder and before it is entered.
  sim::machine().beforeCall = [](std::string_view call) {
    // At the end of the listing of the tree, while Sub is still there.
    const auto& log = sim::CallLog();
    if (call == "GetFileInformationByHandleEx" && log.back() == "GetFileInformationByHandleEx" &&
        sim::PathExists(u"C:\\Data\\Tree\\Sub") && sim::PathExists(u"C:\\Data\\Tree\\own.txt"))
      sim::SetPathAttributes(u"C:\\Data\\Tree\\Sub", kLink);
  };
  RemoveFolderTree(u"C:\\Data\\Tree");
  sim::machine().beforeCall = nullptr;
  EXPECT_FALSE(sim::PathExists(u"C:\\Data\\Tree"));
  // Counts add up: two from the section above plus own.txt, the link and the tree make 5.
  EXPECT_EQ(sim::CountCalls("SetFileInformationByHandle"), 5u) << "own.txt, the link as a link, the tree";
}

// Deletes the tree "C:\Data\Tree" that makeTree lays out once for each platform call that its
// deletion makes: before each call of a run, beforeCall learns whether this is the run's moment
// (calls made by beforeCall itself are not counted); afterRun looks at each run's result.
static void AtEachCallOfTheDeletion(const std::function<void()>& makeTree, const std::function<void(bool now)>& beforeCall,
                                    const std::function<void()>& afterRun) {
  makeTree();
  size_t before = sim::CallLog().size();
  RemoveFolderTree(u"C:\\Data\\Tree");
  size_t calls = sim::CallLog().size() - before;
  ASSERT_GT(calls, 4u);
  // Each moment rebuilds the tree and lets beforeCall act at that call only, from the first call
  // to the last.
  for (size_t moment = 1; moment <= calls; ++moment) {
    SCOPED_TRACE(moment);
    makeTree();
    size_t seen = 0;
    // Calls made by beforeCall also pass through the hook; this guard keeps them from counting as
    // the deletion's calls and from reentering.
    bool acting = false;
    sim::machine().beforeCall = [&](std::string_view) {
      if (acting) return;
      acting = true;
      beforeCall(++seen == moment);
      acting = false;
    };
    RemoveFolderTree(u"C:\\Data\\Tree");
    // The hook is cleared before afterRun, so the checks' own calls are not counted.
    sim::machine().beforeCall = nullptr;
    afterRun();
  }
}

// Another party turns an empty folder of the tree into a junction to its own folder, at one
// moment of the run, tried at every platform call: a folder held open can still become a junction
// while it is empty, and nothing may be reached through it.
TEST_F(Shortcuts, RemoveFolderTreeNeverGoesThroughAHeldFolderMadeAJunction) {
  for (const char16_t* inside : {u"C:\\Data\\Tree\\Empty", u"C:\\Data\\Tree\\Sub\\Deeper"}) {
    SCOPED_TRACE(Utf8(inside));
    size_t made = 0;
    AtEachCallOfTheDeletion(
        [&] {
          // The result is ignored because the folder may not exist before the first run.
          sim::RemovePath(u"C:\\Data");
          ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Victim\\victim.txt", "someone else's"));
          ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\own.txt", "the tool's"));
          ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\Sub\\own.txt", "the tool's"));
          ASSERT_TRUE(sim::MakeFolder(inside));
        },
        [&](bool now) {
          // Making the junction succeeds only while the folder is empty; made counts the moments
          // at which it happened.
          if (now && sim::MakeJunction(inside, u"C:\\Data\\Victim")) ++made;
        },
        [] {
          EXPECT_TRUE(sim::PathExists(u"C:\\Data\\Victim\\victim.txt"));
          EXPECT_FALSE(sim::PathExists(u"C:\\Data\\Tree\\own.txt"));
        });
    // More than two moments must have made the junction, or the test proved nothing.
    EXPECT_GT(made, 2u) << "the folder was never made a junction";
  }
}

// Another party keeps a subfolder where the tree is, then at one moment of the run renames it
// away and puts a link in its place. Tried at every platform call of the run: once the folder
// has been looked at, the swap fails, and before that the link goes as a link.
TEST_F(Shortcuts, RemoveFolderTreeNeverGoesThroughALinkMadeWhileItRuns) {
  constexpr uint32_t kLink = win::kFileAttributeDirectory | win::kFileAttributeReparsePoint;
  bool swapped = false, throughLink = false;
  uint32_t refusal = 0;
  size_t heldAgainstIt = 0;
  // Run before each call and after the run: if a swap happened and Sub is still there but
  // victim.txt is not, the deletion went through the link.
  auto lookAtLink = [&] {
    // While the link is there, what it leads to must be too.
    if (swapped && sim::PathExists(u"C:\\Data\\Tree\\Sub") && !sim::PathExists(u"C:\\Data\\Tree\\Sub\\victim.txt"))
      throughLink = true;
  };
  AtEachCallOfTheDeletion(
      [&] {
        sim::RemovePath(u"C:\\Data");
        ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\own.txt", "the tool's"));
        ASSERT_TRUE(sim::MakeFile(u"C:\\Data\\Tree\\Sub\\own.txt", "the tool's"));
        swapped = throughLink = false;
        refusal = 0;
      },
      [&](bool now) {
        lookAtLink();
        if (!now) return;
        // Renaming Sub away succeeds only while nothing holds it; success means the swap happens
        // at this moment.
        swapped = platform::MovePath(u"C:\\Data\\Tree\\Sub", u"C:\\Data\\Away");
        if (swapped) {
          // The link's entries stand for the folder it leads to.
          sim::MakeFile(u"C:\\Data\\Tree\\Sub\\victim.txt", "someone else's");
          sim::SetPathAttributes(u"C:\\Data\\Tree\\Sub", kLink);
        } else {
          // The refusal's error is kept for the check after the run.
          refusal = platform::LastError();
        }
      },
      [&] {
        lookAtLink();
        EXPECT_FALSE(throughLink);
        // A link put in the place of a listed folder is another entry: it stays, and the tree with it.
        EXPECT_FALSE(sim::PathExists(u"C:\\Data\\Tree\\own.txt"));
        // Without a swap the whole tree must be gone, and the rename must have been refused by a
        // held folder or a path already deleted.
        if (!swapped) {
          EXPECT_FALSE(sim::PathExists(u"C:\\Data\\Tree"));
          EXPECT_TRUE(refusal == win::kErrorSharingViolation || refusal == win::kErrorFileNotFound ||
                      refusal == win::kErrorPathNotFound)
              << refusal;
          heldAgainstIt += refusal == win::kErrorSharingViolation;
        }
      });
  // At least one moment must have met a sharing violation, showing the deletion holds the folder
  // it works in.
  EXPECT_GT(heldAgainstIt, 0u) << "the folder worked in was never held";
}
