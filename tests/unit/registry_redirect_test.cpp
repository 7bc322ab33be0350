// The product's own keys served from the settings file, and the registry switched off by it.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "support/fake_settings_file.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHkcu = RegRoot::CurrentUser;
constexpr RegRoot kHklm = RegRoot::LocalMachine;
using Entry = FakeSettingsFile::Entry;
using Entries = std::vector<Entry>;

// Counts the simulator's logged calls whose names start with "Reg". A count of zero proves that a
// redirected operation never reached the registry API.
size_t RegistryCalls() {
  const auto& log = sim::CallLog();
  return size_t(
      std::count_if(log.begin(), log.end(), [](const std::string& call) { return call.starts_with("Reg"); }));
}

// Seeds three registry values and snapshots the registry, so each test can show that file-served
// operations left it byte-for-byte as it was.
class RegistryRedirect : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    // The registry holds 0 here, while the tests write 1 to the file, so a read shows which store
    // answered it.
    sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"ShellExt", sim::DwordValue(0));
    sim::PutRegistryValue(u"HKLM\\Software\\Classes\\.nvx", u"", sim::StringValue(u"Norvex"));
    sim::PutRegistryValue(u"HKCU\\Software\\Classes", u"Probe", sim::DwordValue(5));
    registry_ = sim::SnapshotRegistry();
  }
  void ExpectRegistryUnchanged() {
    EXPECT_EQ(sim::SnapshotRegistry(), registry_) << sim::DiffRegistry(registry_, sim::SnapshotRegistry());
  }
  sim::RegistrySnapshot registry_;
};
}  // namespace

// File entry names are the root tag, the key, a backslash and the value name. "Interface\Themes\"
// gives no doubled backslash, an empty key gives "HKLM\exe32", and kSettingsRoot adds no root tag.
// A null value name leaves the trailing backslash, as in "HKCU\Setup\". Numbers are stored as
// Plain unsigned decimal text, so 0xFFFFFFFF becomes "4294967295", and strings are stored as
// String entries.
TEST_F(RegistryRedirect, TheProductsOwnKeysAreServedFromTheFile) {
  auto& file = UseFakeSettingsFile();
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(WriteString(kHklm, u"", u"exe32", u"C:\\Norvex\\Norvex.exe"), 0u);
  EXPECT_EQ(WriteString(kHkcu, u"Interface\\Themes\\", u"ShellExtIcon", u"icon"), 0u);
  EXPECT_EQ(WriteDword(kSettingsRoot, u"Global", u"Integration", 0xFFFFFFFF), 0u);
  EXPECT_EQ(WriteString(kHkcu, u"Setup", nullptr, u"default"), 0u);
  EXPECT_EQ(file.entries, (Entries{{u"HKCU\\Setup\\ShellExt", u"1", SettingsKind::Plain},
                                   {u"HKLM\\exe32", u"C:\\Norvex\\Norvex.exe", SettingsKind::String},
                                   {u"HKCU\\Interface\\Themes\\ShellExtIcon", u"icon", SettingsKind::String},
                                   {u"Global\\Integration", u"4294967295", SettingsKind::Plain},
                                   {u"HKCU\\Setup\\", u"default", SettingsKind::String}}));
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 7), 1u);
  WChar text[8];
  EXPECT_TRUE(ReadStringHKCU(u"Setup", nullptr, text, u"", 8));
  EXPECT_EQ(Text(text), u"default");
  // "C:\Norvex\Norvex.exe" in 8 WChars keeps 7 characters plus the terminator, giving "C:\Norv",
  // and the read still reports success.
  EXPECT_TRUE(ReadString(kHklm, u"", u"exe32", text, u"", 8)) << "cut to the buffer";
  EXPECT_EQ(Text(text), u"C:\\Norv");
  EXPECT_TRUE(ReadStringHKCU(u"Setup", u"Missing", text, u"dflt", 8)) << "a default is a success here";
  EXPECT_EQ(Text(text), u"dflt");
  // The lowercase "setup" finds no entry, so the default 7 is returned, not the stored 1.
  EXPECT_EQ(ReadDwordHKCU(u"setup", u"ShellExt", 7), 7u) << "names compare case-sensitively";
  ExpectRegistryUnchanged();
  EXPECT_EQ(RegistryCalls(), 0u);
}

// The text is read as signed decimal up to the first non-digit, with no leading space skipped, and
// the result keeps only its low 32 bits. For example, "4294967297" is 2^32+1, which becomes 1, and
// "-1" becomes 0xFFFFFFFF.
TEST_F(RegistryRedirect, NumbersAreReadAsSignedDecimalTextCutTo32Bits) {
  struct Case {
    const WChar* text;
    uint32_t value;
  } cases[] = {{u"1", 1},
               {u"-1", 0xFFFFFFFF},
               {u"12abc", 12},
               {u"abc", 0},
               {u"", 0},
               {u"-", 0},
               {u"4294967297", 1},
               {u"4294967295", 0xFFFFFFFF},
               {u" 5", 0},
               {u"007", 7},
               {u"-2147483648", 0x80000000}};
  auto& file = UseFakeSettingsFile();
  for (const auto& c : cases) {
    file.entries = {{u"HKCU\\Setup\\Set", c.text, SettingsKind::Plain}};
    // The entry always exists here, so unparsable text yields 0 and the default 99 never appears.
    EXPECT_EQ(ReadDwordHKCU(u"Setup", u"Set", 99), c.value) << Utf8(c.text);
  }
}

// These tests match the key name plus a backslash as a case-sensitive prefix of entry names. So
// "Setup" matches neither "SetupOld" nor "setup", and "Set" matches nothing.
TEST_F(RegistryRedirect, DeletionsAndKeyTestsWorkOnNamePrefixes) {
  auto& file = UseFakeSettingsFile();
  const Entries all = {{u"Global\\Integration", u"1", SettingsKind::Plain},
                       {u"HKCU\\Setup\\", u"d", SettingsKind::String},
                       {u"HKCU\\Setup\\Set", u"1", SettingsKind::Plain},
                       {u"HKCU\\Setup\\.zip\\Type", u"x", SettingsKind::String},
                       {u"HKCU\\SetupOld\\Set", u"1", SettingsKind::Plain},
                       {u"HKCU\\setup\\Set", u"1", SettingsKind::Plain},
                       {u"HKLM\\Setup\\Set", u"1", SettingsKind::Plain}};
  file.entries = all;
  EXPECT_TRUE(KeyExists(kHkcu, u"Setup\\.zip"));
  EXPECT_TRUE(KeyExists(kHkcu, u"Setup"));
  EXPECT_FALSE(KeyExists(kHkcu, u"Setup\\.gz"));
  EXPECT_FALSE(KeyExists(kHkcu, u"Set"));

  // DeleteValue removes only the entry whose name matches exactly.
  DeleteValueHKCU(u"Setup", u"Set");
  EXPECT_EQ(file.entries, (Entries{all[0], all[1], all[3], all[4], all[5], all[6]}));
  file.entries = all;
  // Unlike a registry key with subkeys, the file's DeleteKey also removes the entries of the key's
  // subkeys, here the ".zip" entry.
  DeleteKey(kHkcu, u"Setup");
  EXPECT_EQ(file.entries, (Entries{all[0], all[4], all[5], all[6]}));
  file.entries = all;
  DeleteKeyTree(kHkcu, u"Setup\\.zip");
  EXPECT_EQ(file.entries, (Entries{all[0], all[1], all[2], all[4], all[5], all[6]}));
  file.entries = all;
  // The empty key's prefix is "HKCU\", which also covers the lowercase "setup". The Global and
  // HKLM entries stay.
  DeleteKeyTree(kHkcu, u"");  // the uninstaller: every entry of the user's area
  EXPECT_EQ(file.entries, (Entries{all[0], all[6]}));
  ExpectRegistryUnchanged();
  EXPECT_EQ(RegistryCalls(), 0u);
}

TEST_F(RegistryRedirect, ANameThatDoesNotFitTouchesNoEntry) {
  auto& file = UseFakeSettingsFile();
  // "HKCU\" and the key fill 1,023 characters: with its backslash the key's name does not fit,
  // and cut it would also name the entries of a key whose name merely begins the same.
  std::u16string key(1018, u'k');
  // The planted entry's name begins with the truncated name "HKCU\kkk…k", so a delete by that
  // truncated name would hit it.
  file.entries = {{u"HKCU\\" + key + u"Longer\\Set", u"1", SettingsKind::Plain}};
  DeleteKeyTree(kHkcu, key.c_str());
  DeleteKey(kHkcu, key.c_str());
  EXPECT_EQ(file.entries.size(), 1u);
  EXPECT_FALSE(KeyExists(kHkcu, key.c_str()));
  // Writes report kErrorInvalidName, and the read that follows fails and copies its default.
  EXPECT_EQ(WriteDwordHKCU(key.c_str(), u"x", 1), win::kErrorInvalidName);
  WChar text[4];
  EXPECT_FALSE(ReadStringHKCU(key.c_str(), u"x", text, u"d", 4));
  EXPECT_EQ(Text(text), u"d");
  EXPECT_EQ(file.entries.size(), 1u);
  key.pop_back();
  // With 1017 characters, the key's name plus its backslash fits, and so does an empty value name.
  EXPECT_EQ(WriteDwordHKCU(key.c_str(), u"", 1), 0u) << "one character less fits";
  EXPECT_EQ(file.entries.size(), 2u);
}

// Values are not escaped in the file: a text with a line break would come back cut, its rest read
// as a line of its own (even as another entry), and a name with an equals sign would come back as
// another name. Neither reaches the file.
TEST_F(RegistryRedirect, WhatNoLineOfTheFileCanHoldIsRefused) {
  auto& file = UseFakeSettingsFile();
  file.entries = {{u"HKCU\\Setup\\.zip\\Type", u"Other.zip", SettingsKind::String}};
  // A CR or LF in the text is refused with kErrorInvalidData. An equals sign in the value name, or
  // a line break in the key, is refused with kErrorInvalidName.
  struct Case {
    const char16_t *key, *name, *text;
    uint32_t error;
  } cases[] = {{u"Setup\\.zip", u"Type", u"Other\r\nGlobal\\Integration=0", win::kErrorInvalidData},
               {u"Setup\\.zip", u"Type", u"line\nbreak", win::kErrorInvalidData},
               {u"Setup\\.zip", u"Type", u"cr\r", win::kErrorInvalidData},
               {u"Setup\\.zip", u"A=B", u"x", win::kErrorInvalidName},
               {u"Setup\\.z\nip", u"Type", u"x", win::kErrorInvalidName}};
  for (const Case& c : cases) {
    EXPECT_EQ(WriteStringHKCU(c.key, c.name, c.text), c.error) << Utf8(c.name) << " " << Utf8(c.text);
    // A number passes wherever the text was the only problem, so these writes succeed and replace
    // the entry.
    EXPECT_EQ(WriteDwordHKCU(c.key, c.name, 1), c.error == win::kErrorInvalidName ? c.error : 0u);
  }
  WChar text[16];
  EXPECT_FALSE(ReadStringHKCU(u"Setup\\.zip", u"A=B", text, u"d", 16));
  EXPECT_EQ(Text(text), u"d");
  // The successful number writes overwrote the String entry in place as Plain "1", without adding
  // a second entry.
  EXPECT_EQ(file.entries, (Entries{{u"HKCU\\Setup\\.zip\\Type", u"1", SettingsKind::Plain}}))
      << "a number has no line break";
  ExpectRegistryUnchanged();
}

// An absolute key, or the ClassesRoot, bypasses the file even while one is loaded.
TEST_F(RegistryRedirect, AbsoluteKeysAndClassesStillGoToTheRegistry) {
  auto& file = UseFakeSettingsFile();
  EXPECT_EQ(WriteDword(kHkcu, u"\\Software\\Norvex\\Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(WriteString(kHkcr, u".nvx", nullptr, u"Norvex.ZIP"), 0u);
  EXPECT_TRUE(file.entries.empty());
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex\\Setup", u"ShellExt"), 1u);
  EXPECT_EQ(sim::GetRegistryString(u"HKCR\\.nvx", u""), u"Norvex.ZIP");
}

TEST_F(RegistryRedirect, TheFileIsAskedBeforeEveryOperation) {
  auto& file = UseFakeSettingsFile();
  // With no file loaded, each of the eight operations below asks for the file again, which gives
  // loadCalls of 8. Each operation then falls through to the registry.
  file.loaded = false;
  WChar text[8];
  KeyExists(kHkcr, u".nvx");
  ReadDwordHKCU(u"Setup", u"ShellExt", 0);
  ReadStringHKCU(u"Setup", u"ShellExt", text, u"", 8);
  WriteDwordHKCU(u"Setup", u"ShellExt", 3);
  WriteStringHKCU(u"Setup", u"Type", u"x");
  DeleteValueHKCU(u"Setup", u"Type");
  DeleteKey(kHkcr, u".none");
  DeleteKeyTree(kHkcr, u".none");
  EXPECT_EQ(file.loadCalls, 8);
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex\\Setup", u"ShellExt"), 3u)
      << "no file loaded: the registry serves";
  EXPECT_TRUE(file.entries.empty());
}

// With Integration off, ClassesRoot and absolute keys are neither read nor written. KeyExists
// reports false, reads return their defaults (ReadString still returns true), writes return 0, and
// deletions do nothing.
TEST_F(RegistryRedirect, WithIntegrationOffTheRegistryIsNotTouched) {
  auto& file = UseFakeSettingsFile();
  file.integration = false;
  const WChar* absolute = u"\\Software\\Norvex\\Setup";
  WChar text[16];
  EXPECT_FALSE(KeyExists(kHkcr, u".nvx"));
  EXPECT_FALSE(KeyExists(kHkcu, absolute));
  EXPECT_EQ(ReadDword(kHkcu, absolute, u"ShellExt", 9), 9u);
  EXPECT_TRUE(ReadString(kHkcr, u".nvx", nullptr, text, u"none", 16));
  EXPECT_EQ(Text(text), u"none");
  EXPECT_EQ(WriteString(kHkcr, u".nvx", nullptr, u"Norvex.ZIP"), 0u);
  EXPECT_EQ(WriteDword(kHklm, u"\\Software\\Norvex", u"x", 1), 0u);
  DeleteValue(kHkcu, u"\\Software\\Classes", u"Probe");
  DeleteKey(kHkcr, u".nvx");
  DeleteKeyTree(kHkcu, absolute);
  DeleteKeyTree(kHkcr, u".nvx");
  ExpectRegistryUnchanged();
  EXPECT_EQ(RegistryCalls(), 0u);
  // The product's own keys are still served from the file.
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 0), 1u);
}

TEST_F(RegistryRedirect, WithoutAFileTheRegistryServesEverything) {
  // Without the fake file, the registry's seeded 0 is returned instead of the default 9.
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 0u);
  EXPECT_TRUE(KeyExists(kHkcr, u".nvx"));
  auto& file = UseFakeSettingsFile();
  // The restored default hooks no longer consult the fake file, so its entry is ignored and it is
  // never loaded.
  ResetProcessState();  // back to the default hooks
  file.entries = {{u"HKCU\\Setup\\ShellExt", u"1", SettingsKind::Plain}};
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 0u);
  EXPECT_EQ(file.loadCalls, 0);
}
