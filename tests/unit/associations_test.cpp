// File associations: taking an extension over from its owner, giving it back, the volume
// extensions of the archiver's own format, and the New-menu steps on the way.
#include "integration/associations.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "settings/registry_access.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
// The New-menu template files the archiver points .zip and .nvx at.
const std::u16string kZipTemplate = kInstallFolder + u"\\zipnew.dat";
const std::u16string kNvxTemplate = kInstallFolder + u"\\nvxnew.dat";

class Associations : public IntegrationMachine {
 protected:
  // One row's extension, with the user's ShellExt choice.
  static void Take(const char16_t* ext, bool shellExt = true) {
    AssociateExtension(ext, true, shellExt, ext == std::u16string_view(u".nvx"), ext == std::u16string_view(u".zip"));
  }
  // Gives back with both the association and the shell extension off.
  static void GiveBack(const char16_t* ext) {
    AssociateExtension(ext, false, false, ext == std::u16string_view(u".nvx"), ext == std::u16string_view(u".zip"));
  }

  // Exist is 1 when the extension's key was there before the take-over and 0 when it was not.
  static std::optional<uint32_t> SavedExist(std::u16string_view ext) {
    return sim::GetRegistryDword(Settings(u"Setup\\" + std::u16string(ext)), u"Exist");
  }
  static std::optional<std::u16string> Saved(std::u16string_view ext, const char16_t* name) {
    return sim::GetRegistryString(Settings(u"Setup\\" + std::u16string(ext)), name);
  }

  // Builds two-digit volume names, 7 → ".n07" and 45 → ".n45"; the remaining zeros end the string.
  static std::u16string Volume(unsigned n) {
    char16_t name[8] = {u'.', u'n', char16_t(u'0' + n / 10), char16_t(u'0' + n % 10)};
    return name;
  }
};
}  // namespace

TEST_F(Associations, AnExtensionOfAnotherProgramIsTakenOverAndGivenBack) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  Take(u".zip");
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  EXPECT_EQ(SavedExist(u".zip"), 1u);
  EXPECT_EQ(Saved(u".zip", u"Type"), u"OtherArchiver.zip");
  // A former NullFile entry is recorded as "*" and replaced by the FileName template.
  EXPECT_EQ(Saved(u".zip", u"ShellNew"), u"*") << "a NullFile entry";
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"FileName"), kZipTemplate);
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"NullFile"));

  GiveBack(u".zip");
  EXPECT_EQ(ClassDefault(u".zip"), u"OtherArchiver.zip");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"NullFile"), u"");
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"FileName"));
}

TEST_F(Associations, AFormerTemplateFileIsGivenBack) {
  PlantExtension(u".nvx", u"Old.Nvx", std::pair{u"FileName", u"C:\\Old\\empty.nvx"});
  Take(u".nvx");
  EXPECT_EQ(Saved(u".nvx", u"ShellNew"), u"C:\\Old\\empty.nvx");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kNvxTemplate);
  GiveBack(u".nvx");
  EXPECT_EQ(ClassDefault(u".nvx"), u"Old.Nvx");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), u"C:\\Old\\empty.nvx");
}

// The key goes with the ShellNew key the archiver put in it: no empty key stays behind.
TEST_F(Associations, AnExtensionThatDidNotExistIsDeletedOnGiveBack) {
  // The take-over is checked against a snapshot of a registry with none of the three extensions.
  auto before = sim::SnapshotRegistry();
  for (const char16_t* ext : {u".nvx", u".zip", u".gz"}) {
    Take(ext);
    EXPECT_EQ(SavedExist(ext), 0u) << Utf8(ext);
    EXPECT_EQ(Saved(ext, u"Type"), u"");
    EXPECT_EQ(Saved(ext, u"ShellNew"), u"");
  }
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u".nvx\\ShellNew")));
  for (const char16_t* ext : {u".nvx", u".zip", u".gz"}) GiveBack(ext);
  DeleteKeyTree(RegRoot::CurrentUser, u"");  // the saved states go with the uninstall
  EXPECT_EQ(RegistryChanges(before), "");
}

TEST_F(Associations, AKeyThatGainedAnotherProgramsSubkeyStaysOnGiveBack) {
  Take(u".nvx");
  sim::AddRegistryKey(Classes(u".nvx\\OpenWithProgids"));
  GiveBack(u".nvx");
  // The default value is removed, but the key stays for the subkey another program added.
  EXPECT_FALSE(ClassDefault(u".nvx")) << "it had no default value";
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u".nvx\\OpenWithProgids")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".nvx\\ShellNew")));
}

TEST_F(Associations, ASavedArchiverProgIdIsGivenBackAsEmpty) {
  // A saved Type naming one of the archiver's own ProgIDs, in any letter case, is restored as an
  // empty default, never as that ProgID.
  for (const char16_t* saved : {u"Norvex", u"NORVEX.zip", u"norvex"}) {
    sim::PutRegistryValue(Classes(u".gz"), u"", sim::StringValue(u"Norvex"));
    sim::PutRegistryValue(Settings(u"Setup\\.gz"), u"Exist", sim::DwordValue(1));
    sim::PutRegistryValue(Settings(u"Setup\\.gz"), u"Type", sim::StringValue(saved));
    GiveBack(u".gz");
    EXPECT_EQ(ClassDefault(u".gz"), u"") << Utf8(saved);
  }
}

// What an older version left: the volumes it took over, and the former owner of ".nvx" in the
// user's settings only.
TEST_F(Associations, TheVolumesAnOlderVersionTookOverAreGivenBack) {
  Take(u".nvx");
  // Taking .nvx claims .n00 to .n29 and leaves .n30 absent.
  for (unsigned n = 0; n < 30; ++n) EXPECT_EQ(ClassDefault(Volume(n)), u"Norvex") << n;
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(Volume(30))));
  sim::PutRegistryValue(Classes(u"Other.Volume"), u"", sim::StringValue(u"a class of the machine"));

  struct Case {
    uint32_t exist;
    const char16_t* type;
    std::optional<std::u16string> volumes;  // what all of .n00 to .n99 hold after give-back
  } cases[] = {
      {1, u"Other.Volume", u"Other.Volume"},
      {1, u"", std::nullopt},
      {1, u"Norvex", std::nullopt},
      {0, u"Other.Volume", std::nullopt},
  };
  for (const auto& c : cases) {
    for (unsigned n = 0; n < 100; ++n) sim::PutRegistryValue(Classes(Volume(n)), u"", sim::StringValue(u"Norvex"));
    sim::PutRegistryValue(Classes(u".nvx"), u"", sim::StringValue(u"Norvex"));
    sim::PutRegistryValue(Settings(u"Setup\\.nvx"), u"Exist", sim::DwordValue(c.exist));
    sim::PutRegistryValue(Settings(u"Setup\\.nvx"), u"Type", sim::StringValue(c.type));
    // Clears the machine's record so each case runs as after an older version that left none.
    DeleteKeyTree(RegRoot::LocalMachine, u"\\Software\\Norvex\\Restore");
    GiveBack(u".nvx");
    for (unsigned n = 0; n < 100; ++n) {
      EXPECT_EQ(ClassDefault(Volume(n)), c.volumes) << c.exist << Utf8(c.type) << n;
      EXPECT_EQ(sim::RegistryKeyExists(Classes(Volume(n))), c.volumes.has_value());
    }
  }
}

// A volume another program claimed after the take-over is neither deleted nor given to the
// former owner of ".nvx"; those an older version took over are, as ever, and recorded ones come
// back as they were.
TEST_F(Associations, AVolumeClaimedByAnotherProgramIsLeftToIt) {
  // .n07 belongs to another program before the take-over, so the record keeps it, while .n02 is
  // recorded as absent.
  PlantExtension(u".n07", u"Seven.Volume");
  sim::PutRegistryValue(Classes(u"Old.Nvx"), u"", sim::StringValue(u"a class of the machine"));
  for (uint32_t exist : {1u, 0u}) {
    Take(u".nvx");
    sim::PutRegistryValue(Settings(u"Setup\\.nvx"), u"Exist", sim::DwordValue(exist));
    sim::PutRegistryValue(Settings(u"Setup\\.nvx"), u"Type", sim::StringValue(u"Old.Nvx"));
    // .n03 and .n45 are claimed by another program after the take-over and must keep Split.Volume.
    sim::PutRegistryValue(Classes(Volume(3)), u"", sim::StringValue(u"Split.Volume"));
    sim::PutRegistryValue(Classes(Volume(45)), u"", sim::StringValue(u"Split.Volume"));
    // .n44 lies outside the .n00–.n29 range this take-over writes, so it stands for an older
    // setup's volume.
    sim::PutRegistryValue(Classes(Volume(44)), u"", sim::StringValue(u"Norvex"));  // from an older setup
    GiveBack(u".nvx");
    EXPECT_EQ(ClassDefault(Volume(3)), u"Split.Volume") << exist;
    EXPECT_EQ(ClassDefault(Volume(45)), u"Split.Volume") << exist;
    const std::optional<std::u16string> ours = exist ? std::optional<std::u16string>(u"Old.Nvx") : std::nullopt;
    EXPECT_FALSE(sim::RegistryKeyExists(Classes(Volume(2)))) << "recorded as absent";
    EXPECT_EQ(ClassDefault(Volume(7)), u"Seven.Volume") << "recorded";
    // That volume goes to the former owner of .nvx when Exist is 1 and is deleted when Exist is 0.
    EXPECT_EQ(ClassDefault(Volume(44)), ours) << exist;
  }
}

TEST_F(Associations, ReassociatingKeepsTheFirstSavedState) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"FileName", u"C:\\Other\\new.zip"});
  Take(u".zip");
  // The second take would otherwise record the archiver's own ProgID and template as the former
  // state.
  Take(u".zip");
  EXPECT_EQ(Saved(u".zip", u"Type"), u"OtherArchiver.zip");
  EXPECT_EQ(Saved(u".zip", u"ShellNew"), u"C:\\Other\\new.zip");
  EXPECT_EQ(SavedExist(u".zip"), 1u);
}

TEST_F(Associations, AnUntickedExtensionOfAnotherProgramIsLeftAlone) {
  PlantExtension(u".tar", u"Other.Tar");
  // Exist 0 with a live owner stands for an extension the archiver never took, so giving it back
  // touches nothing.
  sim::PutRegistryValue(Settings(u"Setup\\.tar"), u"Exist", sim::DwordValue(0));
  auto before = sim::SnapshotRegistry();
  GiveBack(u".tar");
  GiveBack(u".cab");  // nobody's
  EXPECT_EQ(RegistryChanges(before), "");
}

TEST_F(Associations, WithoutTheShellExtensionTheNewEntryIsGivenBackInsteadOfInstalled) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  // With the shell extension off, the New-menu entry is restored or left absent and no template
  // file is written, while the association itself is still made.
  Take(u".zip", false);
  Take(u".nvx", false);
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  EXPECT_EQ(ClassDefault(u".nvx"), u"Norvex");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"NullFile"), u"");
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"FileName"));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".nvx\\ShellNew")));
  EXPECT_TRUE(sim::RegistryKeyExists(Classes(u".nvx"))) << "it stays associated";
  EXPECT_FALSE(sim::PathExists(kNvxTemplate));
}

TEST_F(Associations, TheZipItemOffGivesBackOnlyTheZipEntry) {
  // With NewZIP off, only the .zip ShellNew is removed; .nvx still gets its template.
  sim::PutRegistryValue(Settings(u"Setup\\MenuItems"), u"NewZIP", sim::DwordValue(0));
  Take(u".zip");
  Take(u".nvx");
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".zip\\ShellNew")));
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kNvxTemplate);
}

TEST_F(Associations, OtherRowsNeverTouchShellNew) {
  // A row other than .zip or .nvx records the NullFile entry but leaves the ShellNew key as it was
  // in both directions.
  PlantExtension(u".gz", u"Other.Gz", std::pair{u"NullFile", u""});
  Take(u".gz");
  EXPECT_EQ(ClassDefault(u".gz"), u"Norvex");
  EXPECT_EQ(Saved(u".gz", u"ShellNew"), u"*");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".gz\\ShellNew"), u"NullFile"), u"");
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".gz\\ShellNew"), u"FileName"));
  GiveBack(u".gz");
  EXPECT_EQ(ClassDefault(u".gz"), u"Other.Gz");
  EXPECT_EQ(sim::GetRegistryString(Classes(u".gz\\ShellNew"), u"NullFile"), u"");
}

TEST_F(Associations, EveryExtensionOfAGroupGetsTheGroupsFlag) {
  IntegrationOptions options;
  // Index 10 is the four-extension bz group; every member follows that one flag.
  options.Associate[10] = true;  // .bz2.tbz2.bz.tbz
  options.Associate[8] = false;  // .gz.tgz
  // .tgz holds the archiver's ProgID with Exist 0, so unticking its group deletes it. .zip was
  // never there and stays absent.
  sim::PutRegistryValue(Classes(u".tgz"), u"", sim::StringValue(u"Norvex"));
  sim::PutRegistryValue(Settings(u"Setup\\.tgz"), u"Exist", sim::DwordValue(0));
  AssociateAll(options);
  for (const char16_t* ext : {u".bz2", u".tbz2", u".bz", u".tbz"}) EXPECT_EQ(ClassDefault(ext), u"Norvex") << Utf8(ext);
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".tgz")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".zip")));
}

TEST_F(Associations, TheProgIdsOpenWithTheArchiverAndKeepAnIconSetByTheUser) {
  // A user's DefaultIcon on the Norvex ProgID is kept; the two other ProgIDs get icon indexes 0
  // and 1 of the archiver.
  sim::PutRegistryValue(Classes(u"Norvex\\DefaultIcon"), u"", sim::StringValue(u"C:\\Icons\\mine.ico"));
  ASSERT_TRUE(RegisterProgIds());
  const std::u16string command = u"\"" + kArchiver + u"\" \"%1\"";
  struct Case {
    const char16_t* progId;
    const char16_t* description;
    std::u16string icon;
  } cases[] = {
      {u"Norvex", u"Norvex archive", u"C:\\Icons\\mine.ico"},
      {u"Norvex.ZIP", u"Norvex ZIP archive", kArchiver + u",0"},
      {u"Norvex.REV", u"Norvex recovery volume", kArchiver + u",1"},
  };
  for (const auto& c : cases) {
    const std::u16string id = c.progId;
    EXPECT_EQ(ClassDefault(id), c.description);
    EXPECT_EQ(ClassDefault(id + u"\\shell\\open\\command"), command);
    EXPECT_EQ(ClassDefault(id + u"\\DefaultIcon"), c.icon);
  }
  EXPECT_EQ(ClassDefault(u".rev"), u"Norvex.REV");
  // Registering the ProgIDs sends a single association-change notification.
  EXPECT_EQ(sim::machine().shellNotifications.size(), 1u);
}

TEST_F(Associations, TheAppPathIsWrittenInBothViews) {
  ASSERT_TRUE(RegisterAppPath());
  const std::u16string appPath = u"Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe";
  EXPECT_EQ(sim::GetRegistryString(Software64(appPath), u""), kArchiver);
  EXPECT_EQ(sim::GetRegistryString(Software64(appPath), u"Path"), kInstallFolder);
  // exe32 goes to the 32-bit view only, while App Paths is written in the native view.
  EXPECT_EQ(sim::GetRegistryString(Software32(u"Norvex"), u"exe32"), kArchiver);
  EXPECT_FALSE(sim::GetRegistryString(Software64(u"Norvex"), u"exe32"));
}

TEST_F(Associations, AnArchiverAtADriveRootHasThatRootAsItsFolder) {
  sim::machine().os.wow64 = false;
  // The tool runs from a drive root on a 32-bit system, so both views are the same keys.
  sim::machine().modules[0].path = u"D:\\uninstall.exe";
  sim::AddDrive(u'D');
  ASSERT_TRUE(RegisterAppPath());
  const std::u16string appPath = u"Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe";
  EXPECT_EQ(sim::GetRegistryString(Software64(appPath), u""), u"D:\\Norvex.exe");
  // The folder keeps its trailing backslash, and the archiver's path is formed from it without a
  // doubled separator.
  EXPECT_EQ(sim::GetRegistryString(Software64(appPath), u"Path"), u"D:\\");
}

// With a settings file that is never written back, the per-user state is gone by the uninstall;
// the machine's record still gives the former owner back.
TEST_F(Associations, ASettingsFileThatIsNeverSavedStillLetsTheExtensionsBeTaken) {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  // With SaveSettings=0 the per-user state is never written back. The give-back must then rely on
  // the machine's record to restore both extensions exactly.
  sim::MakeFile(kInstallFolder + u"\\Norvex.ini", "Global\\SaveSettings=0\r\n");
  auto before = sim::SnapshotRegistry();
  for (const char16_t* ext : {u".zip", u".gz"}) Take(ext);
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  EXPECT_EQ(ClassDefault(u".gz"), u"Norvex");
  for (const char16_t* ext : {u".zip", u".gz"}) GiveBack(ext);
  EXPECT_EQ(RegistryChanges(before), "");
}

TEST_F(Associations, WithASettingsFileThatIsSavedTheFormerOwnerIsKeptThere) {
  PlantExtension(u".zip", u"OtherArchiver.zip");
  // With SaveSettings=1 the former owner is read back through ReadStringHKCU from the settings
  // file, and Setup\.zip gets no Exist value in the registry.
  sim::MakeFile(kInstallFolder + u"\\Norvex.ini", "Global\\SaveSettings=1\r\n");
  Take(u".zip");
  EXPECT_EQ(ClassDefault(u".zip"), u"Norvex.ZIP");
  WChar former[64];
  ReadStringHKCU(u"Setup\\.zip", u"Type", former, u"", 64);
  EXPECT_EQ(Text(former), u"OtherArchiver.zip");
  EXPECT_FALSE(SavedExist(u".zip")) << "kept in the file, not in the registry";
}
