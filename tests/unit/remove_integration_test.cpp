// The removal of uninstall mode after a full setup: everything setup wrote goes, and what other
// programs had before comes back.
#include <gtest/gtest.h>

#include "common/strings.h"
#include "integration/associations.h"
#include "integration/integration_options.h"
#include "integration/uninstall_entry.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "runtime/run_state.h"
#include "support/integration_machine.h"
#include "uninstaller/remove_integration.h"

namespace {
const std::u16string kCommonGroup = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";
const std::u16string kUninstallEntry = u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";
const std::u16string kAppPath = u"Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe";

class RemoveIntegrationTest : public IntegrationMachine {
 protected:
  // A machine with another archiver's .zip, then setup with everything ticked, as the settings
  // dialog applies it on OK.
  void SetUp() override {
    IntegrationMachine::SetUp();
    PlantWindowsClasses();
    PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
    before = sim::SnapshotRegistry();
    IntegrationOptions options = DefaultOptions();
    for (bool& associate : options.Associate) associate = true;
    options.Desktop = options.StartMenu = true;
    SaveIntegrationOptions(options);
    WChar group[kPathCapacity];
    ASSERT_TRUE(ApplyIntegration(options, group, kPathCapacity));
    WriteUninstallEntry();
    ASSERT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
    ASSERT_TRUE(sim::PathExists(kCommonGroup));
  }

  sim::RegistrySnapshot before;
};
}  // namespace

TEST_F(RemoveIntegrationTest, GivesBackTheRegistryAsItWasBeforeSetup) {
  RemoveIntegration();
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_EQ(ClassDefault(u".zip"), u"OtherArchiver.zip");
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
}

TEST_F(RemoveIntegrationTest, TheShellHearsOfTheAssociationsBeforeTheExtensionGoes) {
  sim::machine().shellNotifications.clear();
  RemoveIntegration();
  ASSERT_FALSE(sim::machine().shellNotifications.empty());
  EXPECT_EQ(sim::machine().shellNotifications.front(),
            (sim::ShellNotification{win::kShcneAssocChanged, win::kShcnfFlush}));
}

TEST_F(RemoveIntegrationTest, MsiModeLeavesTheUninstallEntryAndTheAppPathToTheInstaller) {
  CurrentRun().MsiMode = true;
  RemoveIntegration();
  EXPECT_TRUE(sim::RegistryKeyExists(Software32(kUninstallEntry)));
  EXPECT_TRUE(sim::RegistryKeyExists(Software32(kAppPath)));
  EXPECT_FALSE(sim::RegistryKeyExists(Settings(u"")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex")));
  EXPECT_EQ(ClassDefault(u".zip"), u"OtherArchiver.zip");

  // Those two keys and their values are all that is left.
  CurrentRun().MsiMode = false;
  auto afterMsi = sim::SnapshotRegistry();
  RemoveIntegration();
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_NE(sim::DiffRegistry(afterMsi, sim::SnapshotRegistry()), "");
}

TEST_F(RemoveIntegrationTest, ASecondRunFindsNothingAndChangesNothing) {
  RemoveIntegration();
  auto once = sim::SnapshotRegistry();
  RemoveIntegration();
  EXPECT_EQ(sim::DiffRegistry(once, sim::SnapshotRegistry()), "");
  EXPECT_TRUE(sim::machine().messageBoxes.empty());
}

// What another program claimed after setup is its own: ".rev", and a volume extension of the
// archiver's format, stay whole; what is still ours goes.
TEST_F(RemoveIntegrationTest, KeysAnotherProgramClaimedSinceSetupStayWhole) {
  PlantExtension(u".rev", u"Recovery.Tool");
  sim::AddRegistryKey(Classes(u".rev\\OpenWithProgids"));
  PlantExtension(u".n07", u"Split.Volume");
  RemoveIntegration();
  EXPECT_EQ(ClassDefault(u".rev"), u"Recovery.Tool");
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u".rev\\OpenWithProgids")));
  EXPECT_EQ(ClassDefault(u".n07"), u"Split.Volume");
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".n06")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex.REV")));
}

TEST_F(RemoveIntegrationTest, AnOwnRecoveryExtensionGoesWhateverItsSpelling) {
  sim::PutRegistryValue(Classes(u".rev"), u"", sim::StringValue(u"NORVEX.rev"));
  RemoveIntegration();
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".rev")));
}

// An extension that existed without a New-menu entry gets none back: the ShellNew key the
// archiver's entry was in goes.
using RemoveIntegrationExactly = IntegrationMachine;

TEST_F(RemoveIntegrationExactly, AnExtensionThatHadNoNewEntryGetsNoneBack) {
  PlantWindowsClasses();
  PlantExtension(u".zip", u"OtherArchiver.zip");
  auto before = sim::SnapshotRegistry();
  IntegrationOptions options = DefaultOptions();
  SaveIntegrationOptions(options);
  WChar group[kPathCapacity];
  ASSERT_TRUE(ApplyIntegration(options, group, kPathCapacity));
  WriteUninstallEntry();
  RemoveIntegration();
  EXPECT_EQ(RegistryChanges(before), "");
}
