// The entry under which Windows lists the archiver among installed programs.
#include "integration/uninstall_entry.h"

#include <gtest/gtest.h>

#include "common/strings.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
// Fixture over the simulated machine; its static helpers read single values of the uninstall entry
// back, so each test only sets up the machine, calls WriteUninstallEntry and compares.
class UninstallEntry : public IntegrationMachine {
 protected:
  // Software32 builds the key path; with wow64 off the first test shows it as the plain
  // HKLM\Software branch, and every helper below reads from this one key.
  static std::u16string Key() {
    return Software32(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  }
  // An absent value comes back as an empty optional, which the quiet-command test checks with
  // has_value.
  static std::optional<std::u16string> Text(const char16_t* name) { return sim::GetRegistryString(Key(), name); }
  static std::optional<uint32_t> Number(const char16_t* name) { return sim::GetRegistryDword(Key(), name); }
};
}  // namespace

// Every path value comes from the running module's path: UninstallString is that path bare,
// QuietUninstallString is it quoted with /S after it, DisplayIcon names Norvex.exe in the same
// folder, and InstallLocation is the folder with its trailing backslash kept.
TEST_F(UninstallEntry, EveryValueForAToolInProgramFiles) {
  sim::machine().os.wow64 = false;
  sim::machine().modules[0].path = u"C:\\Program Files\\Norvex\\uninstall.exe";
  WriteUninstallEntry();
  EXPECT_EQ(Key(), u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  EXPECT_EQ(Text(u"DisplayName"), u"Norvex 6.20 beta 3 (32-bit)");
  EXPECT_EQ(Text(u"DisplayVersion"), u"6.20.3");
  EXPECT_EQ(Number(u"VersionMajor"), 6u);
  EXPECT_EQ(Number(u"VersionMinor"), 20u);
  EXPECT_EQ(Text(u"UninstallString"), u"C:\\Program Files\\Norvex\\uninstall.exe");
  EXPECT_EQ(Text(u"QuietUninstallString"), u"\"C:\\Program Files\\Norvex\\uninstall.exe\" /S");
  EXPECT_EQ(Text(u"DisplayIcon"), u"C:\\Program Files\\Norvex\\Norvex.exe");
  EXPECT_EQ(Text(u"InstallLocation"), u"C:\\Program Files\\Norvex\\");
  EXPECT_EQ(Number(u"NoModify"), 1u);
  EXPECT_EQ(Number(u"NoRepair"), 1u);
  EXPECT_EQ(Number(u"Language"), 0u);
  EXPECT_EQ(Text(u"Publisher"), u"Velkor GmbH");
}

TEST_F(UninstallEntry, AnIconIsKeptOnlyWhileItsFileExists) {
  // Each case plants a DisplayIcon value before the write; kept means the planted value survives,
  // otherwise the write puts kArchiver in its place.
  struct Case {
    const char16_t* icon;
    bool kept;
  } cases[] = {
      {u"C:\\Installer\\norvex.ico", true},
      {u"C:\\Installer\\norvex.ico,0", false},  // the whole value must name a file
      {u"C:\\Installer\\missing.ico", false},
      {u"", false},
      {u"C:\\Installer\\icons", false},  // a folder is no icon file
  };
  sim::MakeFile(u"C:\\Installer\\norvex.ico", "icon");
  sim::MakeFolder(u"C:\\Installer\\icons");
  for (const auto& c : cases) {
    sim::PutRegistryValue(Key(), u"DisplayIcon", sim::StringValue(c.icon));
    WriteUninstallEntry();
    EXPECT_EQ(Text(u"DisplayIcon"), c.kept ? std::u16string(c.icon) : kArchiver) << Utf8(c.icon);
  }
}

// The second write changes nothing that a snapshot taken after the first can see, so
// RegistryChanges reports an empty difference.
TEST_F(UninstallEntry, ASecondSetupWritesTheSameEntry) {
  WriteUninstallEntry();
  auto first = sim::SnapshotRegistry();
  WriteUninstallEntry();
  EXPECT_EQ(RegistryChanges(first), "");
}

// The first test's twelve values plus EstimatedSize make thirteen, so thirteen RegCreateKeyExW
// calls mean one per value: a failed create does not stop the values after it, though no key ever
// appears.
TEST_F(UninstallEntry, WithoutRightsEveryValueIsStillAttempted) {
  sim::machine().administrator = false;
  WriteUninstallEntry();
  EXPECT_FALSE(sim::RegistryKeyExists(Key()));
  EXPECT_EQ(sim::CountCalls("RegCreateKeyExW"), 13u) << "thirteen values, none given up early";
}

TEST_F(UninstallEntry, TheDisplayNameIsAppendedWithinItsCapacity) {
  struct Case {
    const char16_t* start;
    size_t capacity;
    const char16_t* expected;
  } cases[] = {
      {u"Norvex", 64, u"Norvex 6.20 beta 3 (32-bit)"},
      {u"", 64, u"6.20 beta 3 (32-bit)"},
      {u"Norvex", 12, u"Norvex 6.20"},
      {u"Norvex", 17, u"Norvex 6.20 beta"},
  };
  for (const auto& c : cases) {
    WChar text[64];
    CopyText(text, c.start, 64);
    ComposeDisplayName(text, c.capacity);
    EXPECT_EQ(::Text(text), c.expected) << c.capacity;
  }
}

// Package managers show it as the installed size: every file below the folder, in KB rounded up,
// links counted as themselves and never followed.
TEST_F(UninstallEntry, TheEstimatedSizeCountsTheInstallationFolderInKb) {
  // Sizes are rounded up from bytes: 1000 + 2048 + 1 = 3049 bytes, 2.98 KB, counted as 3; the 64
  // KB below the reparse-point folder would add 64 if it were walked.
  sim::machine().modules[0].path = u"C:\\Norvex\\uninstall.exe";
  sim::MakeFile(u"C:\\Norvex\\uninstall.exe", std::string(1000, 'x'));
  sim::MakeFile(u"C:\\Norvex\\Formats\\7z.fmt", std::string(2048, 'x'));
  sim::MakeFile(u"C:\\Norvex\\Formats\\Deep\\zip.fmt", std::string(1, 'x'));
  sim::MakeFolder(u"C:\\Norvex\\Linked", win::kFileAttributeDirectory | win::kFileAttributeReparsePoint);
  sim::MakeFile(u"C:\\Norvex\\Linked\\big.bin", std::string(64 * 1024, 'x'));
  WriteUninstallEntry();
  EXPECT_EQ(Number(u"EstimatedSize"), 3u) << "3049 bytes; the linked folder is not walked";

  // With zip.fmt grown to 4096 bytes, the sum is 1000 + 2048 + 4096 = 7144 bytes, 6.98 KB, so 7.
  sim::MakeFile(u"C:\\Norvex\\Formats\\Deep\\zip.fmt", std::string(4096, 'x'));
  WriteUninstallEntry();
  EXPECT_EQ(Number(u"EstimatedSize"), 7u) << "rewritten on each setup";
}

// The folder has kPathCapacity - 17 units and the executable path kPathCapacity - 3; quoting it
// and adding " /S" adds five more units, which goes past kPathCapacity, so only the quiet command
// is left out while the plain one is still written.
TEST_F(UninstallEntry, AQuietCommandThatWouldBeCutIsNotWritten) {
  std::u16string folder = u"C:\\" + std::u16string(kPathCapacity - 20, u'n');
  sim::machine().modules[0].path = folder + u"\\uninstall.exe";
  WriteUninstallEntry();
  EXPECT_EQ(Text(u"UninstallString"), folder + u"\\uninstall.exe");
  EXPECT_FALSE(Text(u"QuietUninstallString").has_value());
}
