// The restoration record: what setup takes over comes back byte for byte, from a record only
// administrators can write, whoever uninstalls and whatever settings file appears in between.

#include <gtest/gtest.h>

#include "integration/associations.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/utf8_text.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "support/integration_machine.h"
#include "support/settings_file_bytes.h"
#include "support/whole_run.h"

namespace {
const std::u16string kZipTemplate = kInstallFolder + u"\\zipnew.dat";
const std::u16string kRecord = Software32(u"Norvex\\Restore");
const std::u16string kInstallerFolder = u"C:\\Downloads";

// Setup with the defaults and the full uninstall, each as its own process, on a machine where
// the installer left the product; `before` is what other programs had.
class Restoration : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    PlantInstalledProduct();
    sim::SetCurrentFolder(kInstallFolder);
  }
  void Before() { before = sim::SnapshotRegistry(); }
  std::string ForeignChanges() const { return ForeignRegistryChanges(before, sim::SnapshotRegistry()); }
  static void RunSetup() { ASSERT_EQ(RunToolProcess(u"/setup /S"), 0); }
  static void RunUninstall() { ASSERT_EQ(RunToolProcess(u"/S"), 0); }
  // Another program of the user's own classes, which only that user sees.
  static void PlantUserClass(std::u16string_view progId) {
    sim::PutRegistryValue(u"HKCU\\Software\\Classes\\" + std::u16string(progId), u"", sim::StringValue(u"mine"));
  }

  sim::RegistrySnapshot before;
};

sim::RegValue Bytes(uint32_t type, std::vector<uint8_t> data) { return {type, std::move(data)}; }
}  // namespace

// Fault: the former owners lived in the user's settings only.
TEST_F(Restoration, AnotherAdministratorsUninstallGivesEveryExtensionBack) {
  PlantExtension(u".gz", u"OtherArchiver.gz");
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  Before();
  RunSetup();
  ASSERT_EQ(ClassDefault(u".gz"), u"Norvex");
  ResetProcessState();
  DeleteKeyTree(RegRoot::CurrentUser, u"\\Software\\Norvex");  // the other administrator has none
  RunUninstall();
  EXPECT_EQ(ForeignChanges(), "");
  EXPECT_FALSE(sim::RegistryKeyExists(kRecord));
}

// Fault: a standard user could rewrite the saved state that the elevated uninstall writes for the
// whole machine.
TEST_F(Restoration, WhatTheUserRewritesAfterSetupIsNotWrittenForTheMachine) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  Before();
  RunSetup();
  sim::PutRegistryValue(Settings(u"Setup\\.zip"), u"Type", sim::StringValue(u"batfile"));
  sim::PutRegistryValue(Settings(u"Setup\\.zip"), u"ShellNew", sim::StringValue(u"\\\\server\\share\\x.zip"));
  sim::PutRegistryValue(Settings(u"Setup\\.zip"), u"Exist", sim::DwordValue(1));
  RunUninstall();
  EXPECT_EQ(ForeignChanges(), "");
}

// An older version kept the former owners in the user's settings only: they are honoured, but a
// ProgID only the user's own classes hold and a template on a share are not written.
TEST_F(Restoration, AnOlderVersionsRecordIsHonouredForWhatItNamesOnTheMachine) {
  sim::PutRegistryValue(Classes(u"OtherArchiver.gz"), u"", sim::StringValue(u"a class of the machine"));
  PlantUserClass(u"UserOnly.tar");
  struct Older {
    const char16_t *extension, *progId, *type, *shellNew;
  };
  const Older older[] = {
      {u".gz", u"Norvex", u"OtherArchiver.gz", u""},
      {u".tar", u"Norvex", u"UserOnly.tar", u""},
      {u".zip", u"Norvex.ZIP", u"", u"\\\\server\\share\\evil.zip"},
      {u".nvx", u"Norvex", u"", u"C:\\Templates\\empty.nvx"},
  };
  for (const Older& o : older) {
    sim::PutRegistryValue(Classes(o.extension), u"", sim::StringValue(o.progId));
    sim::PutRegistryValue(Classes(std::u16string(o.extension) + u"\\ShellNew"), u"FileName",
                          sim::StringValue(kInstallFolder + u"\\old.dat"));
    const std::u16string saved = Settings(u"Setup\\" + std::u16string(o.extension));
    sim::PutRegistryValue(saved, u"Exist", sim::DwordValue(1));
    sim::PutRegistryValue(saved, u"Type", sim::StringValue(o.type));
    sim::PutRegistryValue(saved, u"ShellNew", sim::StringValue(o.shellNew));
  }
  RunUninstall();
  EXPECT_EQ(ClassDefault(u".gz"), u"OtherArchiver.gz");
  EXPECT_EQ(ClassDefault(u".tar"), u"") << "a class only the user has";
  EXPECT_EQ(ClassDefault(u".zip"), u"");
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"FileName")) << "a share is no local template";
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), u"C:\\Templates\\empty.nvx");
}

// Fault: with a settings file that is never written back nothing was taken over.
TEST_F(Restoration, SettingsThatAreNeverSavedStillLetTheExtensionsBeTaken) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  sim::MakeFile(kProgramSettingsFile, Utf16Le(u"Global\\SaveSettings=0\r\n"));
  Before();
  RunSetup();
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  RunUninstall();
  EXPECT_EQ(ForeignChanges(), "");
}

// Fault: the installer's settings file, copied after setup wrote to the registry, decided what
// the uninstall read and removed.
TEST_F(Restoration, AnInstallersSettingsFileChangesNothingOfWhatUninstallRemoves) {
  for (const char16_t* integration : {u"1", u"0"}) {
    SCOPED_TRACE(integration == std::u16string_view(u"1") ? "integration on" : "integration off");
    sim::Reset();
    InstallExeResources();
    SetUp();
    PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
    sim::MakeFile(kInstallerFolder + u"\\norvex-setup.exe");
    sim::MakeFile(kInstallerFolder + u"\\norvex.ini", Utf16Le(u"Global\\Integration=" + std::u16string(integration) + u"\r\n"));
    sim::SetEnvironmentVariable(u"sfxname", std::u16string_view(kInstallerFolder + u"\\norvex-setup.exe"));
    Before();
    RunSetup();
    ASSERT_TRUE(sim::PathExists(kInstallFolder + u"\\norvex.ini"));
    RunUninstall();
    EXPECT_EQ(ForeignChanges(), "");
    EXPECT_FALSE(sim::RegistryKeyExists(Settings(u""))) << "the settings setup kept in the registry";
    EXPECT_FALSE(sim::RegistryKeyExists(Software32(u"Norvex"))) << "the product's machine key, as setup wrote it";
    EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex")));
    EXPECT_FALSE(sim::RegistryKeyExists(kRecord));
  }
}

// Fault: a settings file the list deletes was written again at exit, and kept the folder.
TEST_F(Restoration, ASettingsFileTheListDeletesIsNotWrittenAgain) {
  sim::MakeFile(kProgramSettingsFile, Utf16Le(u"Global\\SaveSettings=1\r\n"));
  sim::MakeFile(kInstallFolder + u"\\Uninstall.lst", "Norvex.exe\r\nNorvex.ini\r\nuninstall.exe\r\nUninstall.lst\r\n");
  RunSetup();
  ASSERT_TRUE(sim::PathExists(kProgramSettingsFile));
  RunUninstall();
  EXPECT_FALSE(sim::PathExists(kProgramSettingsFile));
}

// Fault: after another program claimed ".zip" and left the archiver's New-menu entry, a second
// setup took that entry for the former owner's, and uninstall gave it back.
TEST_F(Restoration, TheArchiversOwnTemplateIsNeverTakenForAFormerOwner) {
  PlantExtension(u".zip", u"OtherArchiver.zip");
  sim::PutRegistryValue(Classes(u"Claimer.zip"), u"", sim::StringValue(u"another archiver"));
  Before();
  RunSetup();
  sim::PutRegistryValue(Classes(u".zip"), u"", sim::StringValue(u"Claimer.zip"));
  RunSetup();
  ASSERT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  RunUninstall();
  EXPECT_EQ(ClassDefault(u".zip"), u"Claimer.zip");
  EXPECT_EQ(ForeignChanges(), "- HKLM\\Software\\Classes\\.zip : @ = REG_SZ \"OtherArchiver.zip\"\n"
                              "+ HKLM\\Software\\Classes\\.zip : @ = REG_SZ \"Claimer.zip\"\n");
}

// Fault: a take-over went ahead when its former state could not be kept.
TEST_F(Restoration, NothingIsTakenOverWhoseRecordCannotBeWritten) {
  PlantExtension(u".gz", u"OtherArchiver.gz");
  Before();
  sim::FailCall("RegSetValueExW", win::kErrorNotEnoughMemory);  // the record's first value
  AssociateExtension(u".gz", true, true, false, false);
  EXPECT_EQ(ClassDefault(u".gz"), u"OtherArchiver.gz");
  EXPECT_EQ(sim::DiffRegistry(before, sim::SnapshotRegistry()), "");
}

// Fault: a former owner the settings file could not hold was lost.
TEST_F(Restoration, AFormerOwnerTheSettingsFileRefusesComesBackFromTheRecord) {
  PlantExtension(u".gz", u"Odd\r\nGlobal\\Integration=0");
  sim::MakeFile(kProgramSettingsFile, Utf16Le(u"Global\\SaveSettings=1\r\n"));
  Before();
  RunSetup();
  ASSERT_EQ(ClassDefault(u".gz"), u"Norvex");
  RunUninstall();
  EXPECT_EQ(ForeignChanges(), "");
}

// Fault: what the saved state could not hold came back changed or not at all.
TEST_F(Restoration, EveryKindOfFormerStateComesBackByteForByte) {
  sim::AddRegistryKey(Classes(u".gz"));  // no default value
  sim::PutRegistryValue(Classes(u".tar"), u"", sim::StringValue(u"%Other%.tar", win::kRegExpandSz));
  sim::PutRegistryValue(Classes(u".cab"), u"", Bytes(win::kRegBinary, {1, 2, 3}));
  sim::PutRegistryValue(Classes(u".7z"), u"", Bytes(win::kRegDword, {7, 0, 0, 0}));
  PlantExtension(u".zip", u"OtherArchiver.zip");
  const std::u16string shellNew = Classes(u".zip\\ShellNew");
  sim::PutRegistryValue(shellNew, u"NullFile", sim::StringValue(u""));
  sim::PutRegistryValue(shellNew, u"FileName", sim::StringValue(u"C:\\Other\\empty.zip"));
  sim::PutRegistryValue(shellNew, u"Data", Bytes(win::kRegBinary, {0x50, 0x4B, 5, 6}));
  sim::PutRegistryValue(shellNew, u"Command", sim::StringValue(u"\"C:\\Other\\new.exe\" \"%1\"", win::kRegExpandSz));
  sim::PutRegistryValue(shellNew, u"ItemName", sim::StringValue(u"@C:\\Other\\res.dll,-5"));
  sim::PutRegistryValue(shellNew, u"IconPath", sim::StringValue(u"C:\\Other\\icon.ico"));
  sim::AddRegistryKey(Classes(u".nvx"));  // existed, without a New-menu entry
  PlantExtension(u".n05", u"Other.Volume");
  PlantExtension(u".n50", u"Other.Volume");
  PlantExtension(u".rev", u"Other.Recovery");
  Before();
  RunSetup();
  ASSERT_EQ(ClassDefault(u".n05"), u"Norvex");
  ASSERT_EQ(ClassDefault(u".rev"), u"Norvex.REV");
  RunUninstall();
  EXPECT_EQ(ForeignChanges(), "");
}

// Fault: setup from another folder kept the archiver's own icons pointing at the old one.
TEST_F(Restoration, SetupFromAnotherFolderMovesTheArchiversOwnIconsOnly) {
  RunSetup();
  sim::PutRegistryValue(Classes(u"Norvex.ZIP\\DefaultIcon"), u"", sim::StringValue(u"C:\\Icons\\mine.ico"));
  const std::u16string moved = u"D:\\Apps\\Norvex";
  sim::machine().modules[0].path = moved + u"\\uninstall.exe";
  sim::MakeFile(moved + u"\\uninstall.exe", "data");
  ResetProcessState();
  ASSERT_TRUE(RegisterProgIds());
  EXPECT_EQ(sim::GetRegistryString(Classes(u"Norvex\\DefaultIcon"), u""), moved + u"\\Norvex.exe,0");
  EXPECT_EQ(sim::GetRegistryString(Classes(u"Norvex.REV\\DefaultIcon"), u""), moved + u"\\Norvex.exe,1");
  EXPECT_EQ(sim::GetRegistryString(Classes(u"Norvex.ZIP\\DefaultIcon"), u""), u"C:\\Icons\\mine.ico");
}
