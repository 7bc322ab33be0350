// After setup, the installer's "norvex.ini" is copied into the current directory unless the user
// already has one in the data folder.
#include "app/post_setup_copy.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"

namespace {
constexpr const char16_t* kProgramFolder = u"C:\\Program Files (x86)\\Norvex";
constexpr const char16_t* kDefaultDataFolder = u"C:\\users\\root\\AppData\\Roaming\\Norvex";
constexpr const char16_t* kInstaller = u"C:\\Downloads\\norvex-setup.exe";

// Every test starts in the program folder with the installer file present. The installer's path is
// given through the sfxname environment variable that InstallerSays sets.
class PostSetupCopy : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    sim::MakeFile(kInstaller);
    sim::SetCurrentFolder(kProgramFolder);
  }
  static void InstallerSays(const char16_t* path) { sim::SetEnvironmentVariable(u"sfxname", std::u16string_view(path)); }
};
}  // namespace

TEST_F(PostSetupCopy, WithoutTheInstallersNameNothingIsCopied) {
  sim::MakeFile(u"C:\\Downloads\\norvex.ini", "[x]");
  // With sfxname unset, and again with it empty, the call answers true and never calls CopyFileW,
  // even though a norvex.ini lies beside the installer.
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  sim::SetEnvironmentVariable(u"sfxname", u"");
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  EXPECT_FALSE(sim::PathExists(std::u16string(kProgramFolder) + u"\\norvex.ini"));
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 0u);
}

TEST_F(PostSetupCopy, TheInstallersSettingsGoIntoTheCurrentDirectoryOnce) {
  sim::MakeFile(u"C:\\Downloads\\norvex.ini", "[General]\r\n");
  InstallerSays(kInstaller);
  // The file comes from the installer's folder, C:\Downloads, into the current folder.
  CopyPostSetupFiles();
  std::u16string copy = std::u16string(kProgramFolder) + u"\\norvex.ini";
  EXPECT_EQ(sim::FileContent(copy), "[General]\r\n");
  // The data folder is the program's own here (no default data folder exists): the next run
  // finds the copy and does nothing.
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  // There is a single CopyFileW over both runs, since the second run finds the copy already there.
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 1u);
}

TEST_F(PostSetupCopy, SettingsTheUserAlreadyHasAreLeftAlone) {
  sim::MakeFile(u"C:\\Downloads\\norvex.ini", "installer");
  sim::MakeFile(std::u16string(kDefaultDataFolder) + u"\\norvex.ini", "mine");
  InstallerSays(kInstaller);
  // A norvex.ini in the default data folder makes the call answer true without attempting a copy.
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 0u);
  EXPECT_FALSE(sim::PathExists(std::u16string(kProgramFolder) + u"\\norvex.ini"));
}

TEST_F(PostSetupCopy, AnExistingCopyInTheCurrentDirectoryIsNeverOverwritten) {
  sim::MakeFolder(kDefaultDataFolder);  // the data folder is elsewhere and holds none
  sim::MakeFile(u"C:\\Downloads\\norvex.ini", "installer");
  sim::MakeFile(std::u16string(kProgramFolder) + u"\\norvex.ini", "older");
  InstallerSays(kInstaller);
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  // CopyFileW is called, yet the file keeps its older content, so the copy does not replace an
  // existing file.
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 1u);
  EXPECT_EQ(sim::FileContent(std::u16string(kProgramFolder) + u"\\norvex.ini"), "older");
}

TEST_F(PostSetupCopy, AnInstallerWithoutTheFileAnswersFalse) {
  InstallerSays(kInstaller);
  // The installer's folder holds no norvex.ini, so nothing is copied and the answer is false.
  EXPECT_FALSE(CopyFromInstallerFolder(u"norvex.ini"));
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 0u);
}

TEST_F(PostSetupCopy, TheDataFolderNamedInTheSettingsDecides) {
  sim::MakeFile(u"C:\\Data\\norvex.ini", "mine");
  platform::RegistryKey key = nullptr;
  platform::CreateRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser), u"Software\\Norvex\\Paths",
                              win::kKeyWrite, &key, nullptr);
  const std::u16string folder = u"C:\\Data";
  // The REG_SZ size is in bytes and counts the terminator: 'C:\Data' is 7 characters, so the size
  // is (7 + 1) * 2 = 16.
  platform::SetRegistryValue(key, u"AppData", win::kRegSz, folder.c_str(), uint32_t((folder.size() + 1) * 2));
  platform::CloseRegistryKey(key);
  sim::MakeFile(u"C:\\Downloads\\norvex.ini", "installer");
  InstallerSays(kInstaller);
  EXPECT_TRUE(CopyFromInstallerFolder(u"norvex.ini"));
  EXPECT_EQ(sim::CountCalls("CopyFileW"), 0u);
}
