// The apply sequence as the settings dialog runs it, on machines that already hold other
// programs' associations, and the removal that gives everything back.
#include <gtest/gtest.h>

#include "common/strings.h"
#include "integration/associations.h"
#include "integration/shell_extension.h"
#include "integration/uninstall_entry.h"
#include "platform/shell_links.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/fake_settings_file.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
// The 32-bit shell extension's CLSID; its InProcServer32 sits under Wow6432Node and names
// nvxext.dll.
const std::u16string kClsid32 = u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}";
// The 64-bit extension's CLSID, registered in the native view with nvxext64.dll.
const std::u16string kClsid64 = u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}";
// The current user's program group; kCommonGroup is the all users' one, which ApplyIntegration
// reports.
const std::u16string kUserGroup =
    u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";
const std::u16string kCommonGroup = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";

// Every test starts from IntegrationMachine's fresh process. The registry stays unplanted until a
// test calls PlantOtherPrograms or writes to it.
class ApplyIntegrationTest : public IntegrationMachine {
 protected:
  // A machine as setup finds it: the shell's handler lists, and extensions of other programs.
  static void PlantOtherPrograms() {
    // .zip keeps a NullFile New-menu entry, .gz has none, and .iso and .jar belong to other
    // programs, which the default options leave unticked.
    PlantWindowsClasses();
    PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
    PlantExtension(u".gz", u"OtherArchiver.gz");
    PlantExtension(u".iso", u"Windows.IsoFile");
    PlantExtension(u".jar", u"jarfile");
  }

  // What the settings dialog does on OK, as far as the registry goes.
  static bool Setup(const IntegrationOptions& options, WChar* groupPath) {
    // Options are saved before applying. The uninstall entry is written whether or not the apply
    // succeeded; only ApplyIntegration's result is returned.
    SaveIntegrationOptions(options);
    bool applied = ApplyIntegration(options, groupPath, kPathCapacity);
    WriteUninstallEntry();
    return applied;
  }

  // Answers "" when any step fails, since the buffer starts zeroed. Each object is released only
  // if it was obtained.
  static std::u16string LinkIcon(const std::u16string& file) {
    platform::ShellLinkObject link = nullptr;
    platform::PersistFileObject persist = nullptr;
    WChar icon[kPathCapacity] = {};
    int index = -1;
    if (platform::Succeeded(platform::CreateShellLink(&link)) &&
        platform::Succeeded(platform::QueryPersistFile(link, &persist)) &&
        platform::Succeeded(platform::LoadLinkFile(persist, file.c_str(), win::kStgmRead)))
      platform::GetLinkIconLocation(link, icon, int(kPathCapacity), &index);
    if (persist) platform::ReleasePersistFile(persist);
    if (link) platform::ReleaseShellLink(link);
    return icon;
  }

  // Starts as "unchanged" so a test can tell whether ApplyIntegration wrote a group path.
  WChar groupPath[kPathCapacity] = u"unchanged";
};
}  // namespace

TEST_F(ApplyIntegrationTest, DefaultsOn64BitWindows10) {
  PlantOtherPrograms();
  IntegrationOptions options = DefaultOptions();
  EXPECT_FALSE(options.Associate[11]) << ".jar belongs to another program";
  EXPECT_FALSE(options.Associate[12]) << ".iso belongs to another program";
  ASSERT_TRUE(Setup(options, groupPath));

  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  EXPECT_EQ(ClassDefault(u".tgz"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".n29"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".iso"), u"Windows.IsoFile");
  EXPECT_EQ(ClassDefault(u".jar"), u"jarfile");
  // The former owner of .zip is saved under the user's Setup key so the removal can give it back.
  EXPECT_EQ(sim::GetRegistryString(Settings(u"Setup\\.zip"), u"Type"), u"OtherArchiver.zip");
  // "*" is how a former NullFile entry is recorded.
  EXPECT_EQ(sim::GetRegistryString(Settings(u"Setup\\.zip"), u"ShellNew"), u"*");
  // Setup\.iso has no Type value at all, because .iso was unticked.
  EXPECT_FALSE(sim::GetRegistryString(Settings(u"Setup\\.iso"), u"Type")) << "an unticked extension saves nothing";

  EXPECT_EQ(ClassDefault(u"Norvex\\shell\\open\\command"), u"\"" + kArchiver + u"\" \"%1\"");
  EXPECT_EQ(ClassDefault(u".rev"), u"Norvex.REV");
  EXPECT_EQ(ClassDefault(u"Wow6432Node\\CLSID\\" + kClsid32 + u"\\InProcServer32"), kInstallFolder + u"\\nvxext.dll");
  EXPECT_EQ(ClassDefault(u"CLSID\\" + kClsid64 + u"\\InProcServer32"), kInstallFolder + u"\\nvxext64.dll");
  // Each handler list gets two entries: Norvex32 for the 32-bit CLSID and Norvex for the 64-bit
  // one.
  EXPECT_EQ(ClassDefault(u"*\\shellex\\ContextMenuHandlers\\Norvex32"), kClsid32);
  EXPECT_EQ(ClassDefault(u"*\\shellex\\ContextMenuHandlers\\Norvex"), kClsid64);
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kInstallFolder + u"\\nvxnew.dat");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"FileName"), kInstallFolder + u"\\zipnew.dat");
  EXPECT_EQ(sim::GetRegistryString(Software64(u"Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"), u""),
            kArchiver);
  // On the default 64-bit machine this reads the Wow6432Node view.
  EXPECT_EQ(sim::GetRegistryString(Software32(u"Norvex\\Capabilities\\FileAssociations"), u".tzst"), u"Norvex");
  EXPECT_EQ(sim::GetRegistryString(Software32(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver"),
                                   u"UninstallString"),
            kInstallFolder + u"\\uninstall.exe");

  // The program groups are filled; the caller is told the all users' one.
  EXPECT_EQ(Text(groupPath), kCommonGroup);
  EXPECT_TRUE(sim::PathExists(kCommonGroup + u"\\Norvex.lnk"));
  EXPECT_TRUE(sim::PathExists(kUserGroup + u"\\Norvex.lnk"));
  // Once for the shell extension, once for the ProgIDs.
  EXPECT_EQ(sim::machine().shellNotifications,
            (std::vector<sim::ShellNotification>{{win::kShcneAssocChanged, win::kShcnfIdList},
                                                 {win::kShcneAssocChanged, win::kShcnfIdList}}));
}

// A second Setup must not overwrite the saved owners with the archiver's own ProgIDs.
TEST_F(ApplyIntegrationTest, RerunningSetupKeepsTheFirstSavedOwners) {
  PlantOtherPrograms();
  IntegrationOptions options = DefaultOptions();
  ASSERT_TRUE(Setup(options, groupPath));
  auto afterFirst = sim::SnapshotRegistry();
  // Run on a registry the first Setup already changed; the saved .gz owner must survive it.
  ASSERT_TRUE(Setup(DefaultOptions(), groupPath));
  EXPECT_EQ(RegistryChanges(afterFirst), "") << "a second setup with the same options changes nothing";
  EXPECT_EQ(sim::GetRegistryString(Settings(u"Setup\\.gz"), u"Type"), u"OtherArchiver.gz");

  // Unticking the group gives .gz back to its saved owner. .tgz did not exist before, so its key
  // is deleted.
  options.Associate[8] = false;  // .gz.tgz
  ASSERT_TRUE(Setup(options, groupPath));
  EXPECT_EQ(ClassDefault(u".gz"), u"OtherArchiver.gz");
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".tgz")));
}

// Without administrator rights ApplyIntegration answers false before any write. The registry, the
// group path and both program groups stay as they were.
TEST_F(ApplyIntegrationTest, WithoutRightsToTheMachineNothingIsApplied) {
  PlantOtherPrograms();
  sim::machine().administrator = false;
  auto before = sim::SnapshotRegistry();
  EXPECT_FALSE(ApplyIntegration(DefaultOptions(), groupPath, kPathCapacity));
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_EQ(Text(groupPath), u"unchanged");
  EXPECT_FALSE(sim::PathExists(kUserGroup));
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
}

TEST_F(ApplyIntegrationTest, WithoutRightsToTheClassesTheProgIdsAndShortcutsAreNotMade) {
  IntegrationOptions options = DefaultOptions();
  // How many keys the steps before the ProgIDs create, measured on an identical machine.
  RegisterAppPath();
  RegisterShellExtensions(false, options);
  AssociateAll(options);
  size_t creates = sim::CountCalls("RegCreateKeyExW");
  // The measurement wrote keys, so the simulation is reset and SetUp repeated to give an identical
  // fresh machine.
  sim::Reset();
  IntegrationMachine::SetUp();

  // RegCreateKeyExW is made to fail with access denied once the measured number of creates has
  // passed. The steps before the ProgIDs then succeed and the ProgIDs fail.
  sim::FailCall("RegCreateKeyExW", win::kErrorAccessDenied, int(creates), -1);
  // The failure stops the apply before the shortcuts: groupPath stays "unchanged" and no common
  // group is made.
  EXPECT_FALSE(ApplyIntegration(options, groupPath, kPathCapacity));
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex") << "associations were written before";
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u"CLSID\\" + kClsid64)));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex\\shell")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".rev")));
  EXPECT_EQ(Text(groupPath), u"unchanged");
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
}

TEST_F(ApplyIntegrationTest, ASettingsFileWithIntegrationOffKeepsTheRegistryUntouched) {
  PlantOtherPrograms();
  // The fake replaces the settings file; with integration off, Setup still answers true but writes
  // nothing to the registry.
  FakeSettingsFile& file = UseFakeSettingsFile();
  file.integration = false;
  auto before = sim::SnapshotRegistry();
  EXPECT_TRUE(Setup(DefaultOptions(), groupPath));
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_FALSE(sim::PathExists(kCommonGroup)) << "no shortcuts either";
  EXPECT_FALSE(file.entries.empty()) << "the product's own settings go to the file";
}

// The theme's ShellExtIcon reaches the shortcuts only when a regular file exists at that path.
TEST_F(ApplyIntegrationTest, TheThemeIconGoesToTheShortcutsWhenItsFileExists) {
  const std::u16string icon = u"C:\\Themes\\norvex.ico";
  sim::PutRegistryValue(Settings(u"Interface\\Themes"), u"ShellExtIcon", sim::StringValue(icon));
  ASSERT_TRUE(ApplyIntegration(DefaultOptions(), groupPath, kPathCapacity));
  EXPECT_EQ(LinkIcon(kCommonGroup + u"\\Norvex.lnk"), u"") << "no such file";
  sim::MakeFolder(icon);
  ASSERT_TRUE(ApplyIntegration(DefaultOptions(), groupPath, kPathCapacity));
  EXPECT_EQ(LinkIcon(kCommonGroup + u"\\Norvex.lnk"), u"") << "a folder of that name";
  // The folder is removed so a file can take its name.
  sim::RemovePath(icon);

  sim::MakeFile(icon, "icon");
  ASSERT_TRUE(ApplyIntegration(DefaultOptions(), groupPath, kPathCapacity));
  EXPECT_EQ(LinkIcon(kCommonGroup + u"\\Norvex.lnk"), icon);
}

// Setup followed by the removal of uninstall mode gives every extension back to its owner and
// leaves no key of the archiver behind, on each kind of system.
TEST_F(ApplyIntegrationTest, TheRemovalRestoresThePriorRegistry) {
  // Each system is described by its OS facts. The default OsFacts is the 64-bit Windows 10 machine
  // the other tests use.
  struct System {
    const char* name;
    sim::OsFacts os;
    bool legacyMenu;
  } systems[] = {
      {"64-bit Windows 10", {}, false},
      {"32-bit Windows 10", {.wow64 = false}, false},
      {"Windows 11", {.build = 22631, .wmiNames = {u"Microsoft Windows 11 Pro"}}, false},
      {"Windows 11 with the classic menu", {.build = 22631, .wmiNames = {u"Microsoft Windows 11 Pro"}}, true},
      {"Windows XP", {.major = 5, .minor = 1, .build = 2600, .wow64 = false}, false},
  };
  // Every pass resets the simulation and reruns SetUp so no key from the previous system remains.
  for (const auto& system : systems) {
    sim::Reset();
    IntegrationMachine::SetUp();
    // The OS is set after SetUp but before the registry is touched, which IntegrationMachine
    // allows.
    sim::machine().os = system.os;
    PlantOtherPrograms();
    auto before = sim::SnapshotRegistry();
    IntegrationOptions options = DefaultOptions();
    // Taking .iso and .jar too makes the removal give back extensions that the default options
    // leave alone.
    for (bool& associate : options.Associate) associate = true;  // .iso and .jar taken over too
    options.LegacyMenu = system.legacyMenu;
    options.Desktop = options.StartMenu = true;
    ASSERT_TRUE(Setup(options, groupPath)) << system.name;
    ASSERT_EQ(ClassDefault(u".iso"), u"Norvex") << system.name;

    RemoveWhatSetupWrote();
    // The whole registry, foreign classes included, must match the snapshot taken before Setup.
    EXPECT_EQ(RegistryChanges(before), "") << system.name;
    EXPECT_EQ(ClassDefault(u".iso"), u"Windows.IsoFile") << system.name;
    EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"NullFile"), u"") << system.name;
    EXPECT_FALSE(sim::PathExists(kCommonGroup)) << system.name;
    EXPECT_FALSE(sim::PathExists(kUserGroup)) << system.name;
  }
}
