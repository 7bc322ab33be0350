// The settings file "Norvex.ini" on the simulated machine: where it is found, how it is read,
// and what is written back.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "common/error_handler.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/fresh_process.h"
#include "support/settings_file_bytes.h"
#include "support/stored_settings.h"
#include "support/text.h"

namespace {
// Short names for the roots and entry kinds used by the tests. kPlain entries are saved bare,
// kString in quotes and kBinary after "bin:".
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHkcu = RegRoot::CurrentUser;
constexpr RegRoot kHklm = RegRoot::LocalMachine;
constexpr SettingsKind kPlain = SettingsKind::Plain;
constexpr SettingsKind kString = SettingsKind::String;
constexpr SettingsKind kBinary = SettingsKind::Binary;


// The three Global entries that every loaded file holds. When the file doesn't set them, they are
// added with value 1, as the empty-file test shows.
const Entries kDefaultFlags = {{u"Global\\AppData", u"1", kPlain},
                               {u"Global\\Integration", u"1", kPlain},
                               {u"Global\\SaveSettings", u"1", kPlain}};

// Prepending keeps name order, because "Global" sorts before "HKCU" and "HKLM". The result can
// then be compared with StoredEntries as one list.
Entries WithDefaultFlags(Entries entries) {
  entries.insert(entries.begin(), kDefaultFlags.begin(), kDefaultFlags.end());
  return entries;
}

// The file as the tool writes it: the lines, each ended by CR LF, in UTF-16LE with its mark.
std::string Saved(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  // Every line, the last one included, ends with CR LF, which is how the save writes them.
  for (auto line : lines) (text += line) += u"\r\n";
  return Utf16Le(text);
}

// Widens each byte to one UTF-16 unit, so it is correct only for ASCII text such as the output of
// std::to_string.
std::u16string Utf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Counts every logged call whose name starts with "Reg", so a zero proves the registry was not
// touched at all.
size_t RegistryCalls() {
  const auto& log = sim::CallLog();
  return size_t(std::count_if(log.begin(), log.end(), [](const std::string& c) { return c.starts_with("Reg"); }));
}

class SettingsFile : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    // The registry holds ShellExt=7 while the files use 1 or 2, so the value a read returns shows
    // which source answered.
    sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"ShellExt", sim::DwordValue(7));
    // Puts .nvx under the HKLM classes, so KeyExists(kHkcr, u".nvx") is true whenever the registry
    // is really asked.
    sim::PutRegistryValue(u"HKLM\\Software\\Classes\\.nvx", u"", sim::StringValue(u"Norvex"));
  }
  void MakeSettingsFile(std::string_view bytes) { ASSERT_TRUE(sim::MakeFile(kProgramSettingsFile, bytes)); }
  std::string SettingsBytes(std::u16string_view path = kProgramSettingsFile) {
    // "(missing)" makes an absent file compare unequal, with a readable failure message.
    return sim::FileContent(path).value_or("(missing)");
  }
};
}  // namespace

TEST_F(SettingsFile, EntriesAreReadOnTheFirstRegistryOperationAndServeTheProductsKeys) {
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\n");
  auto registry = sim::SnapshotRegistry();
  EXPECT_FALSE(IsSettingsFileLoaded()) << "nothing is read before it is needed";
  // The file's 1 wins over both the registry's 7 and the default 9.
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 1u);
  EXPECT_TRUE(IsSettingsFileLoaded());
  EXPECT_EQ(RegistryCalls(), 0u) << "the registry's value 7 is not consulted";
  EXPECT_EQ(StoredEntries(), WithDefaultFlags({{u"HKCU\\Setup\\ShellExt", u"1", kPlain}}));

  // Writes return 0 as the registry API would, yet the snapshot below shows that all of them went
  // to the file.
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"Icons", 0xFFFFFFFF), 0u);
  // An empty subkey gives the name "HKLM\exe32", with no doubled backslash.
  EXPECT_EQ(WriteString(kHklm, u"", u"exe32", u"C:\\Norvex\\Norvex.exe"), 0u);
  EXPECT_EQ(sim::SnapshotRegistry(), registry);
  // Numbers are stored as unsigned decimal, so 0xFFFFFFFF becomes 4294967295.
  EXPECT_EQ(SettingsGet(u"HKCU\\Setup\\Icons"), Text(u"4294967295"));
  EXPECT_EQ(SettingsGet(u"HKLM\\exe32"), Text(u"C:\\Norvex\\Norvex.exe"));
}

TEST_F(SettingsFile, AbsoluteKeysAndClassesStillGoToTheRegistry) {
  MakeSettingsFile("");
  // A subkey with a leading backslash is absolute and bypasses the file. HKCR bypasses it too, so
  // the store keeps only the flags.
  EXPECT_EQ(WriteDword(kHkcu, u"\\Software\\Norvex\\Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(WriteString(kHkcr, u".zip", nullptr, u"Norvex.ZIP"), 0u);
  EXPECT_TRUE(KeyExists(kHkcr, u".nvx"));
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex\\Setup", u"ShellExt"), 1u);
  EXPECT_EQ(sim::GetRegistryString(u"HKCR\\.zip", u""), u"Norvex.ZIP");
  EXPECT_EQ(StoredEntries(), kDefaultFlags);
}

TEST_F(SettingsFile, WithIntegrationOffTheRegistryIsNeitherReadNorChanged) {
  MakeSettingsFile("Global\\Integration=0\r\n");
  auto registry = sim::SnapshotRegistry();
  // With Integration=0, reads give their defaults, writes report 0, deletes do nothing, and no Reg
  // call is made.
  EXPECT_FALSE(IsIntegrationEnabled());
  EXPECT_FALSE(KeyExists(kHkcr, u".nvx"));
  EXPECT_FALSE(KeyExists(kHkcu, u"\\Software\\Norvex\\Setup"));
  EXPECT_EQ(ReadDword(kHkcu, u"\\Software\\Norvex\\Setup", u"ShellExt", 9), 9u);
  WChar text[16];
  EXPECT_TRUE(ReadString(kHkcr, u".nvx", nullptr, text, u"none", 16));
  EXPECT_EQ(Text(text), u"none");
  EXPECT_EQ(WriteString(kHkcr, u".nvx", nullptr, u"Norvex.ZIP"), 0u);
  EXPECT_EQ(WriteDword(kHkcu, u"\\Software\\Classes", u"x", 1), 0u);
  DeleteValue(kHklm, u"\\Software\\Classes\\.nvx", nullptr);
  DeleteKey(kHkcr, u".nvx");
  DeleteKeyTree(kHkcu, u"\\Software\\Norvex");
  EXPECT_EQ(sim::SnapshotRegistry(), registry) << sim::DiffRegistry(registry, sim::SnapshotRegistry());
  EXPECT_EQ(RegistryCalls(), 0u);
  // The product's own settings are kept in the file all the same.
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
  // Relative HKCU keys are answered from the file even while integration is off.
  EXPECT_TRUE(KeyExists(kHkcu, u"Setup"));
  EXPECT_EQ(SettingsGet(u"Global\\Integration"), Text(u"0"));
}

TEST_F(SettingsFile, WithoutAFileEverythingGoesToTheRegistry) {
  // With no file, the registry's 7 comes back and the write lands in the registry.
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 7u);
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"Icons", 1), 0u);
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex\\Setup", u"Icons"), 1u);
  EXPECT_FALSE(IsSettingsFileLoaded());
  EXPECT_TRUE(IsIntegrationEnabled());
  // Nothing is saved, and no file or folder is created.
  EXPECT_FALSE(SaveSettingsFile());
  EXPECT_FALSE(sim::PathExists(kProgramSettingsFile));
  EXPECT_FALSE(sim::PathExists(kDataFolder)) << "the data folder is looked for, not made";
}

TEST_F(SettingsFile, TheFileIsSearchedForOnceARun) {
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 7u);
  // The search result is fixed for the run at the first operation.
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\n");  // too late for this run
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 7u);
  EXPECT_FALSE(IsSettingsFileLoaded());

  ResetProcessState();
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 1u);
  // Later loads and reads must not open the file again, so the count of CreateFileW calls stays
  // the same.
  size_t opens = sim::CountCalls("CreateFileW");
  for (int i = 0; i < 5; ++i) EnsureSettingsLoaded();
  ReadDwordHKCU(u"Setup", u"ShellExt", 9);
  EXPECT_EQ(sim::CountCalls("CreateFileW"), opens);
}

TEST_F(SettingsFile, TheDataFolderIsUsedOnlyWhenTheProgramFolderHasNoFile) {
  std::string data = "HKCU\\Setup\\ShellExt=2\r\n";
  ASSERT_TRUE(sim::MakeFile(kDataSettingsFile, data));
  // The data folder's 2 is read because the program folder has no file, and the save goes back to
  // that same path.
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 2u);
  EXPECT_TRUE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(kDataSettingsFile), Saved({u"Global\\AppData=1", u"Global\\Integration=1",
                                                     u"Global\\SaveSettings=1", u"HKCU\\Setup\\ShellExt=2"}));
  EXPECT_FALSE(sim::PathExists(kProgramSettingsFile));

  ResetProcessState();
  ASSERT_TRUE(sim::MakeFile(kDataSettingsFile, data));
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\n");
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 1u);
  EXPECT_TRUE(SaveSettingsFile());
  // With both files present, the program folder's file is loaded and saved, so the data folder's
  // bytes stay unchanged.
  EXPECT_EQ(SettingsBytes(kDataSettingsFile), data) << "the program folder's file wins";
}

TEST_F(SettingsFile, AFileThatCannotBeOpenedIsNoSettingsFile) {
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\n");
  // Another opener holding write access with no sharing makes the open fail. The file then counts
  // as absent for the whole run.
  sim::OpenElsewhere(kProgramSettingsFile, win::kGenericWrite, 0);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 7u);
  EXPECT_FALSE(IsSettingsFileLoaded());
  EXPECT_FALSE(SaveSettingsFile());

  ResetProcessState();
  sim::CloseElsewhere(kProgramSettingsFile);
  sim::RemovePath(kProgramSettingsFile);
  // A folder at the file's path also stops the search. The data folder's file is not tried, and
  // the registry answers.
  ASSERT_TRUE(sim::MakeFolder(kProgramSettingsFile));
  ASSERT_TRUE(sim::MakeFile(kDataSettingsFile, "HKCU\\Setup\\ShellExt=2\r\n"));
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 7u) << "a folder of that name hides the data folder's file";
}

TEST_F(SettingsFile, AnEmptyFileIsLoadedWithTheThreeGlobalEntries) {
  MakeSettingsFile("");
  EnsureSettingsLoaded();
  EXPECT_TRUE(IsSettingsFileLoaded());
  EXPECT_TRUE(IsIntegrationEnabled());
  EXPECT_EQ(StoredEntries(), kDefaultFlags);
  EXPECT_TRUE(SaveSettingsFile());
  // Saving a file that started empty writes just the three flags.
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1"}));
}

TEST_F(SettingsFile, GlobalFlagsAreReadAsNumbersAndWrittenBackAsZeroOrOne) {
  struct Case {
    const char* line;
    const WChar* stored;
    bool on;
  } cases[] = {
      {"Global\\Integration=0", u"0", false},   {"Global\\Integration=1", u"1", true},
      {"Global\\Integration=5", u"1", true},    {"Global\\Integration=-1", u"1", true},
      {"Global\\Integration=abc", u"0", false}, {"Global\\Integration=\"0\"", u"0", false},
      {"Global\\Integration=4294967296", u"0", false},  // cut to 32 bits
      {"global\\Integration=0", u"1", true},    // names compare case-sensitively
  };
  // Values are read as numbers and stored back as 0 or 1. 5 and -1 are nonzero; "abc" and the
  // quoted "0" read as 0; 4294967296, which is 2^32, wraps to 0. The lower-case name is a separate
  // entry, so the real flag keeps its default of 1.
  for (const auto& c : cases) {
    ResetProcessState();
    MakeSettingsFile(std::string(c.line) + "\r\n");
    EXPECT_EQ(IsIntegrationEnabled(), c.on) << c.line;
    EXPECT_EQ(SettingsGet(u"Global\\Integration"), Text(c.stored)) << c.line;
  }
}

TEST_F(SettingsFile, EntryLinesAndTheirKinds) {
  // Dropped lines are the section, the comment, the line with no '=', and lines starting with a
  // digit, a blank or '='. A name must start with a letter.
  MakeSettingsFile(
      "[Settings]\r\n"
      "; a comment=with an equals sign\r\n"
      "no equals sign\r\n"
      "1HKCU\\Digit=1\r\n"
      " HKCU\\Indented=1\r\n"
      "=lonely\r\n"
      "HKCU\\Plain=12 \"a\" b\r\n"
      "HKCU\\Quoted=\"say \"hi\"\"\r\n"
      "HKCU\\Open=\"no closing quote\r\n"
      "HKCU\\Lone=\"\r\n"
      "HKCU\\Binary=bin:00FF10\r\n"
      "HKCU\\NotBinary=Bin:00\r\n"
      "HKCU\\Empty=\r\n"
      "HKCU\\Equals=a=b\r\n"
      "HKCU\\Spaced = kept \r\n"
      "HKCU\\Key\\=default\r\n");
  EnsureSettingsLoaded();
  // Only the first '=' splits a line. Outer quotes are removed and inner ones kept, and an
  // unclosed quote still makes a string. Only lower-case "bin:" marks binary. Blanks around '='
  // stay in the name and the value, but the value's trailing blank is dropped.
  EXPECT_EQ(StoredEntries(), WithDefaultFlags({{u"HKCU\\Binary", u"00FF10", kBinary},
                                               {u"HKCU\\Empty", u"", kPlain},
                                               {u"HKCU\\Equals", u"a=b", kPlain},
                                               {u"HKCU\\Key\\", u"default", kPlain},
                                               {u"HKCU\\Lone", u"", kString},
                                               {u"HKCU\\NotBinary", u"Bin:00", kPlain},
                                               {u"HKCU\\Open", u"no closing quote", kString},
                                               {u"HKCU\\Plain", u"12 \"a\" b", kPlain},
                                               {u"HKCU\\Quoted", u"say \"hi\"", kString},
                                               {u"HKCU\\Spaced ", u" kept", kPlain}}));
  WChar text[16];
  // A null value name reads the key's default, which is the entry whose name ends in a backslash.
  EXPECT_TRUE(ReadStringHKCU(u"Key", nullptr, text, u"", 16));
  EXPECT_EQ(Text(text), u"default");
}

TEST_F(SettingsFile, ASavedFileReadsBackToTheSameBytes) {
  // These bytes are already in saved form: sorted UTF-16LE lines ending in CR LF, inner quotes
  // left unescaped, a key default named "HKCU\Setup\", and non-Latin text.
  std::string bytes = Saved({u"Global\\AppData=0", u"Global\\Integration=1", u"Global\\SaveSettings=1",
                             u"HKCU\\Interface\\Themes\\ShellExtIcon=\"C:\\Icons\\nvx \"dark\".ico\"",
                             u"HKCU\\Setup\\=\"\"", u"HKCU\\Setup\\ShellExt=1", u"HKCU\\Setup\\ZipPath=bin:0A0B",
                             u"HKCU\\\u00C4nderung=\"\u65E5\u672C \u00E9\"", u"HKLM\\exe32=\"C:\\Norvex\\Norvex.exe\""});
  MakeSettingsFile(bytes);
  EnsureSettingsLoaded();
  EXPECT_TRUE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(), bytes);
  // The release saves once more and must produce the same bytes and leave no temp file.
  ReleaseProcessObjects();
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_FALSE(sim::PathExists(kProgramTempFile));
}

TEST_F(SettingsFile, ChangesAreWrittenSortedAndKeepTheirKinds) {
  // An entry's kind follows its last write. The string HKCU\b becomes the bare number 3, and the
  // number HKLM\b becomes the quoted "2".
  MakeSettingsFile("HKLM\\b=1\r\nHKCU\\b=\"x\"\r\n");
  EXPECT_EQ(WriteStringHKCU(u"Setup", u"Name", u"\"quoted\" text"), 0u);
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"Number", 4000000000u), 0u);
  EXPECT_EQ(WriteDword(kHkcu, u"", u"b", 3), 0u) << "a string entry becomes a number";
  EXPECT_EQ(WriteString(kHklm, u"", u"b", u"2"), 0u) << "and a number a string";
  EXPECT_EQ(WriteStringHKCU(u"Setup", u"a", u""), 0u);
  EXPECT_EQ(WriteStringHKCU(u"Setup", u"B", u"upper case first"), 0u);
  EXPECT_TRUE(SaveSettingsFile());
  // Order is by code unit: "B" (0x42) comes before "Name", which comes before "a" (0x61).
  // "HKCU\Setup\..." comes before "HKCU\b" because 'S' is 0x53 and 'b' is 0x62. 4000000000 stays
  // unsigned.
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1",
                                    u"HKCU\\Setup\\B=\"upper case first\"", u"HKCU\\Setup\\Name=\"\"quoted\" text\"",
                                    u"HKCU\\Setup\\Number=4000000000", u"HKCU\\Setup\\a=\"\"", u"HKCU\\b=3",
                                    u"HKLM\\b=\"2\""}));
}

TEST_F(SettingsFile, CommentsAndSectionsGoAndAnyEncodingComesBackAsSortedUtf16) {
  // The lone CR after the exe32 line still ends that line, so ShellExt is its own entry. The
  // section, the comment and the blank lines are dropped.
  std::u16string text =
      u"[Norvex]\r\n; written by hand\n\nHKLM\\exe32=\"C:\\\u00C9t\u00E9\\Norvex.exe\"\r"
      u"HKCU\\Setup\\ShellExt=0\r\n   \r\nGlobal\\SaveSettings=1\r\n";
  std::string ansi;
  for (char16_t c : text) ansi += char(c);  // Latin-1 letters are the same in code page 1252
  const std::string expected =
      Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1", u"HKCU\\Setup\\ShellExt=0",
             u"HKLM\\exe32=\"C:\\\u00C9t\u00E9\\Norvex.exe\""});
  struct Case {
    const char* encoding;
    std::string bytes;
  } cases[] = {
      {"ANSI", ansi},
      {"UTF-8", "\xEF\xBB\xBF[Norvex]\r\n; written by hand\n\nHKLM\\exe32=\"C:\\\xC3\x89t\xC3\xA9\\Norvex.exe\"\r"
                "HKCU\\Setup\\ShellExt=0\r\n   \r\nGlobal\\SaveSettings=1\r\n"},
      {"UTF-16LE", Utf16Le(text)},
      {"UTF-16BE", Utf16Be(text)},
  };
  // Each encoding is loaded fresh and saved as the same sorted UTF-16LE bytes, with the missing
  // AppData and Integration flags added as 1.
  for (const auto& c : cases) {
    ResetProcessState();
    MakeSettingsFile(c.bytes);
    EnsureSettingsLoaded();
    EXPECT_TRUE(SaveSettingsFile()) << c.encoding;
    EXPECT_EQ(SettingsBytes(), expected) << c.encoding;
  }
}

TEST_F(SettingsFile, SaveSettingsOffKeepsTheFileByteForByte) {
  const std::string bytes = "; hand-made\r\nGlobal\\SaveSettings=0\r\nHKCU\\Setup\\ShellExt=1\r\n";
  MakeSettingsFile(bytes);
  // Writes and deletes still change the entries in memory. With SaveSettings=0, however, neither
  // an explicit save nor the release writes them out.
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 0), 0u);
  DeleteKeyTree(kHkcu, u"");
  EXPECT_FALSE(SaveSettingsFile());
  ReleaseProcessObjects();
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_FALSE(sim::PathExists(kProgramTempFile));
}

TEST_F(SettingsFile, DuplicateNamesAreKeptAndTheFirstIsTheOneUsed) {
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\nHKCU\\A=x\r\nHKCU\\Setup\\ShellExt=2\r\nHKCU\\Setup\\ShellExt=3\r\n");
  // The first of the duplicates answers the read, and the write changes only that first entry.
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 1u);
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 5), 0u);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 5u);
  EXPECT_TRUE(SaveSettingsFile());
  // All three are saved and keep their file order among themselves, with the updated one first.
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1",
                                    u"HKCU\\A=x", u"HKCU\\Setup\\ShellExt=5", u"HKCU\\Setup\\ShellExt=2",
                                    u"HKCU\\Setup\\ShellExt=3"}));
  DeleteValueHKCU(u"Setup", u"ShellExt");
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 9u) << "every entry of the name goes";
}

TEST_F(SettingsFile, KeysAreDeletedAndFoundByTheirNamePrefix) {
  MakeSettingsFile(
      "HKCU\\Setup\\=d\r\nHKCU\\Setup\\Set=1\r\nHKCU\\Setup\\.zip\\Type=x\r\nHKCU\\SetupOld\\Set=1\r\n"
      "HKCU\\setup\\Set=1\r\nHKLM\\Setup\\Set=1\r\n");
  // A key exists when some entry name starts with root, key and a backslash. "Set" doesn't match,
  // because "HKCU\Set\" is not a prefix of "HKCU\Setup\...".
  EXPECT_TRUE(KeyExists(kHkcu, u"Setup\\.zip"));
  EXPECT_FALSE(KeyExists(kHkcu, u"Setup\\.gz"));
  EXPECT_FALSE(KeyExists(kHkcu, u"Set"));
  // Deleting Setup drops its default, its values and its subkeys. It keeps SetupOld, the
  // lower-case setup and HKLM, because the prefix includes the backslash and is compared
  // case-sensitively.
  DeleteKeyTree(kHkcu, u"Setup");
  EXPECT_FALSE(KeyExists(kHkcu, u"Setup"));
  EXPECT_EQ(StoredEntries(), WithDefaultFlags({{u"HKCU\\SetupOld\\Set", u"1", kPlain},
                                               {u"HKCU\\setup\\Set", u"1", kPlain},
                                               {u"HKLM\\Setup\\Set", u"1", kPlain}}));
  // An empty key deletes every HKCU entry, while the flags and HKLM stay.
  DeleteKeyTree(kHkcu, u"");
  EXPECT_EQ(StoredEntries(), WithDefaultFlags({{u"HKLM\\Setup\\Set", u"1", kPlain}}));
}

TEST_F(SettingsFile, LongNamesAndValuesAreKeptWholeAndCutOnlyWhereTheyAreCopied) {
  std::u16string name = u"HKCU\\" + std::u16string(5000, u'n');
  std::u16string value(100000, u'v');
  MakeSettingsFile(Utf16Le(name + u"=\"" + value + u"\"\r\n"));
  EnsureSettingsLoaded();
  // The 5000-character name and the 100000-character value are kept whole in memory.
  EXPECT_EQ(SettingsGet(name.c_str()), value);
  WChar text[8];
  // A missing value copies the default, cut to 7 characters plus the terminator for a buffer of 8.
  EXPECT_TRUE(ReadStringHKCU(u"Setup", u"x", text, value.c_str(), 8));
  EXPECT_EQ(Text(text), u"vvvvvvv");
  std::u16string key(1018, u'k');  // with "HKCU\" and a backslash just too long for a name
  // The name would be 5 characters for "HKCU\", 1018 k's and 1 backslash, 1024 in all, so the
  // write returns kErrorInvalidName and stores nothing.
  EXPECT_EQ(WriteStringHKCU(key.c_str(), u"", u"x"), win::kErrorInvalidName);
  // The long entry is saved back whole.
  EXPECT_TRUE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1",
                                    name + u"=\"" + value + u"\""}));
}

TEST_F(SettingsFile, OutOfMemoryWhileReadingKeepsWhatWasReadAndStillSetsTheFlags) {
  MakeSettingsFile(
      "Global\\AppData=0\r\nGlobal\\Integration=0\r\nGlobal\\SaveSettings=5\r\nHKCU\\A=1\r\nHKCU\\B=2\r\nHKCU\\C=3\r\n");
  // Four entries fit the three flags and HKCU\A, so reading stops there and B and C are lost.
  LimitSettingsEntries(4);
  EnsureSettingsLoaded();
  EXPECT_TRUE(IsSettingsFileLoaded());
  // The flags are still set from what was read: Integration is 0, and SaveSettings=5 is stored as
  // 1.
  EXPECT_FALSE(IsIntegrationEnabled());
  EXPECT_EQ(StoredEntries(), (Entries{{u"Global\\AppData", u"0", kPlain},
                                      {u"Global\\Integration", u"0", kPlain},
                                      {u"Global\\SaveSettings", u"1", kPlain},
                                      {u"HKCU\\A", u"1", kPlain}}));
  // The load's handler reports the shortage as a sent message instead of ending the run.
  ASSERT_FALSE(SentMessages().empty());
  EXPECT_EQ(SentMessages().back().code, kMessageOutOfMemory);
  // Only the load has a handler: later the error exit ends the run as anywhere else.
  EXPECT_THROW(WriteDwordHKCU(u"Setup", u"New", 1), sim::ProcessEnded);
  LimitSettingsEntries(0);
  // Once the limit is changed, the save writes the four entries that were read.
  EXPECT_TRUE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=0", u"Global\\Integration=0", u"Global\\SaveSettings=1",
                                    u"HKCU\\A=1"}));
}

TEST_F(SettingsFile, OutOfMemoryBeforeAnyEntryLeavesAnEmptyLoadedFile) {
  MakeSettingsFile("HKCU\\A=1\r\n");
  // A limit of one leaves room for HKCU\A but not for the first flag, so the load ends the
  // process.
  LimitSettingsEntries(1);
  EXPECT_THROW(EnsureSettingsLoaded(), sim::ProcessEnded) << "no room even for the first flag";
  // The file still counts as loaded and holds the one entry that was read.
  EXPECT_TRUE(IsSettingsFileLoaded());
  EXPECT_EQ(StoredEntries(), (Entries{{u"HKCU\\A", u"1", kPlain}}));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAsItWas) {
  // Large enough to be written in several pieces.
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += u"HKCU\\History\\Item" + Utf16(std::to_string(i)) + u"=\"C:\\Archives\\Folder\"\r\n";
  const std::string bytes = Utf16Le(text);
  struct Case {
    const char* call;
    uint32_t error;
    int skip, times;  // a rename is tried twice: plainly and in long form
  } cases[] = {
      {"CopyFileW", win::kErrorSharingViolation, 0, 1},  // the backup
      {"CreateFileW", win::kErrorAccessDenied, 0, 1},    // the file opened to be rewritten
      {"WriteFile", win::kErrorDiskFull, 0, 1},
      {"WriteFile", win::kErrorDiskFull, 2, 1},  // midway
      {"FlushFileBuffers", win::kErrorDiskFull, 0, 1},
  };
  // Each case fails one step of the save: the backup copy, the open for rewriting, the first
  // write, the third write, or the flush.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.skip));
    // Reset for each case, so every case starts from the large file and a fresh process.
    FreshProcess::SetUp();
    MakeSettingsFile(bytes);
    EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
    size_t writes = sim::CountCalls("WriteFile");
    sim::FailCall(c.call, c.error, c.skip, c.times);
    EXPECT_FALSE(SaveSettingsFile());
    EXPECT_TRUE(SettingsBytes() == bytes) << "the old file is unchanged";
    EXPECT_FALSE(sim::PathExists(kProgramTempFile));
    // Failed midway, and then the old contents were written back.
    if (c.skip > 0) {
      // When a write failed after two others, more writes than skip + 1 show that the old contents
      // were written back.
      EXPECT_GT(sim::CountCalls("WriteFile") - writes, size_t(c.skip + 1));
    }
    // The failure was injected only once, so the next save succeeds with the entries still in
    // memory.
    EXPECT_TRUE(SaveSettingsFile()) << "the entries are still there for the next try";
    EXPECT_TRUE(SettingsBytes() == FormattedSettings());
    EXPECT_FALSE(sim::PathExists(kProgramTempFile));
  }
}

TEST_F(SettingsFile, AFullDiskLeavesTheOldFileAsItWas) {
  const std::string bytes = "HKCU\\Setup\\ShellExt=1\r\n";
  MakeSettingsFile(bytes);
  // A 50000-character string takes about 100 KB in UTF-16, far more than the 4096 free bytes.
  EXPECT_EQ(WriteStringHKCU(u"Setup", u"Long", std::u16string(50000, u'x').c_str()), 0u);
  sim::SetDiskSpace(u'C', 4096, sim::kDefaultTotalBytes, 4096);
  EXPECT_FALSE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_FALSE(sim::PathExists(kProgramTempFile));
}

TEST_F(SettingsFile, AReadOnlyFileIsNotRewritten) {
  const std::string bytes = "HKCU\\Setup\\ShellExt=1\r\n";
  MakeSettingsFile(bytes);
  // A read-only file is still loaded and read, but the save refuses to rewrite it.
  sim::SetPathAttributes(kProgramSettingsFile, win::kFileAttributeReadonly);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 9), 1u);
  EXPECT_FALSE(SaveSettingsFile());
  EXPECT_EQ(SettingsBytes(), bytes);
  EXPECT_FALSE(sim::PathExists(kProgramTempFile));
}

TEST_F(SettingsFile, AHiddenFileStaysHidden) {
  MakeSettingsFile("");
  // The save keeps the hidden attribute on the rewritten file.
  sim::SetPathAttributes(kProgramSettingsFile, win::kFileAttributeHidden | win::kFileAttributeArchive);
  EnsureSettingsLoaded();
  EXPECT_TRUE(SaveSettingsFile());
  EXPECT_NE(sim::PathAttributes(kProgramSettingsFile) & win::kFileAttributeHidden, 0u);
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1"}));
}

TEST_F(SettingsFile, ReleasingTheProcessWritesTheFileBackAndForgetsIt) {
  MakeSettingsFile("HKCU\\Setup\\ShellExt=1\r\n");
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 0), 0u);
  // The release saves the changed value, then drops the entries and the loaded state.
  ReleaseProcessObjects();
  EXPECT_EQ(SettingsBytes(), Saved({u"Global\\AppData=1", u"Global\\Integration=1", u"Global\\SaveSettings=1",
                                    u"HKCU\\Setup\\ShellExt=0"}));
  EXPECT_FALSE(IsSettingsFileLoaded());
  EXPECT_TRUE(SettingsInNameOrder().empty());
}

TEST_F(SettingsFile, FreeingKeepsTheFlagsButAllowsAFreshLoad) {
  MakeSettingsFile("Global\\Integration=0\r\n");
  EnsureSettingsLoaded();
  // FreeSettings forgets the entries and the loaded state but keeps the flags already read, here
  // Integration 0.
  FreeSettings();
  EXPECT_FALSE(IsSettingsFileLoaded());
  EXPECT_TRUE(SettingsInNameOrder().empty());
  sim::RemovePath(kProgramSettingsFile);
  EXPECT_FALSE(IsIntegrationEnabled()) << "searched again and not found: the flag stays as it was";
  // Only a reset brings back the default of 1.
  ResetProcessState();
  EXPECT_TRUE(IsIntegrationEnabled());
}
