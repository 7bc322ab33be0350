// The registry side of the access layer, over the simulated registry of a 64-bit machine on
// which the 32-bit program runs.
#include "settings/registry_access.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHkcu = RegRoot::CurrentUser;
constexpr RegRoot kHklm = RegRoot::LocalMachine;
// A CLSID key name for the 64-bit-view tests; in the program's own view its HKCR path is
// redirected below Wow6432Node.
constexpr WChar kClsid64[] = u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}";

class RegistryAccess : public FreshProcess {
 protected:
  // After each test the simulated registry must hold no open handle, so every path through the
  // access layer has to close what it opens.
  void TearDown() override { EXPECT_EQ(sim::OpenRegistryHandles(), 0u) << "every handle is closed"; }
};
}  // namespace

TEST_F(RegistryAccess, WritesLandWhereTheProgramsViewPutsThem) {
  struct Case {
    RegRoot root;
    const WChar* key;
    const WChar* stored;
  } cases[] = {
      {kHkcu, u"Setup", u"HKCU\\Software\\Norvex\\Setup"},
      {kHkcu, u"", u"HKCU\\Software\\Norvex"},
      {kHklm, u"", u"HKLM\\Software\\Wow6432Node\\Norvex"},
      {kHklm, u"Capabilities\\FileAssociations",
       u"HKLM\\Software\\Wow6432Node\\Norvex\\Capabilities\\FileAssociations"},
      {kHklm, u"\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe",
       u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"},
      {kHklm, u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver",
       u"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver"},
      {kHkcr, u".nvx", u"HKLM\\Software\\Classes\\.nvx"},
      {kHkcr, u"Norvex\\shell\\open\\command", u"HKLM\\Software\\Classes\\Norvex\\shell\\open\\command"},
      {kHkcr, u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}",
       u"HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}"},
  };
  // Keys relative to HKCU or HKLM go under Software\Norvex, with HKLM redirected below
  // Wow6432Node. A key starting with '\' is taken from the root instead, where App Paths is shared
  // but Uninstall is redirected. HKCR writes land in HKLM\Software\Classes, with CLSID keys below
  // Classes\Wow6432Node.
  for (const auto& c : cases) {
    EXPECT_EQ(WriteString(c.root, c.key, u"Text", u"value"), 0u) << Utf8(c.key);
    // A null value name writes the key's default value, which the reads below reach with the empty
    // name.
    EXPECT_EQ(WriteDword(c.root, c.key, nullptr, 7), 0u) << Utf8(c.key);
    EXPECT_EQ(sim::GetRegistryString(c.stored, u"Text"), u"value") << Utf8(c.stored);
    EXPECT_EQ(sim::GetRegistryDword(c.stored, u""), 7u) << Utf8(c.stored);
    WChar text[16];
    EXPECT_TRUE(ReadString(c.root, c.key, u"Text", text, u"", 16)) << Utf8(c.key);
    EXPECT_EQ(Text(text), u"value");
    EXPECT_EQ(ReadDword(c.root, c.key, u"", 0), 7u);
    EXPECT_TRUE(KeyExists(c.root, c.key));
  }
}

TEST_F(RegistryAccess, StringsAreStoredWithTheirTerminator) {
  ASSERT_EQ(WriteStringHKCU(u"Setup", u"Type", u"Norvex.ZIP"), 0u);
  EXPECT_EQ(sim::GetRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"Type"),
            sim::StringValue(u"Norvex.ZIP"));
  // A null string is written as an empty one, still with its terminator.
  ASSERT_EQ(WriteStringHKCU(u"Setup", u"Type", nullptr), 0u);
  EXPECT_EQ(sim::GetRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"Type"), sim::StringValue(u""));
  ASSERT_EQ(WriteDwordHKCU(u"Setup", u"Set", 0x01020304), 0u);
  EXPECT_EQ(sim::GetRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"Set"), sim::DwordValue(0x01020304));
}

TEST_F(RegistryAccess, TheWideViewReachesThe64BitKeys) {
  // The 64-bit view makes the CLSID write skip Wow6432Node, and makes HKLM '' reach
  // Software\Norvex itself.
  SetRegistryView(win::kKeyWow64_64Key);
  EXPECT_EQ(WriteString(kHkcr, kClsid64, u"", u"Norvex"), 0u);
  EXPECT_EQ(WriteString(kHklm, u"", u"Wide", u"yes"), 0u);
  WChar text[16];
  EXPECT_TRUE(ReadString(kHkcr, kClsid64, u"", text, u"", 16));
  SetRegistryView(0);
  EXPECT_EQ(sim::GetRegistryString(u"HKLM\\Software\\Classes\\" + std::u16string(kClsid64), u""), u"Norvex");
  EXPECT_EQ(sim::GetRegistryString(u"HKLM\\Software\\Norvex", u"Wide"), u"yes");
  // Back in the program's view the same CLSID path is redirected and missing, so the read fails
  // and copies the default 'none'.
  EXPECT_FALSE(ReadString(kHkcr, kClsid64, u"", text, u"none", 16));
  EXPECT_EQ(Text(text), u"none");
}

// Only the reads and writes take the view; the key test and the deletions stay in the
// program's own view.
TEST_F(RegistryAccess, TheViewIsNotAppliedToKeyTestsAndDeletions) {
  sim::PutRegistryValue(u"HKLM\\Software\\Norvex\\Wide", u"Value", sim::DwordValue(1));
  SetRegistryView(win::kKeyWow64_64Key);
  // Only the 64-bit view finds the value. KeyExists and the three deletions look below
  // Wow6432Node, where nothing exists, so the value survives even DeleteKeyTree on the whole
  // program key.
  EXPECT_EQ(ReadDword(kHklm, u"Wide", u"Value", 0), 1u);
  EXPECT_FALSE(KeyExists(kHklm, u"Wide"));
  DeleteValue(kHklm, u"Wide", u"Value");
  DeleteKey(kHklm, u"Wide");
  DeleteKeyTree(kHklm, u"");
  EXPECT_EQ(sim::GetRegistryDword(u"HKLM\\Software\\Norvex\\Wide", u"Value"), 1u);
}

TEST_F(RegistryAccess, DeleteKeyReachesTheOtherViewWhenAskedTo) {
  const std::u16string stored64 = u"HKLM\\Software\\Classes\\" + std::u16string(kClsid64);
  sim::AddRegistryKey(stored64 + u"\\InProcServer32");
  DeleteKey(kHkcr, kClsid64, win::kKeyWow64_64Key);
  EXPECT_TRUE(sim::RegistryKeyExists(stored64)) << "a key with subkeys stays";
  DeleteKey(kHkcr, (std::u16string(kClsid64) + u"\\InProcServer32").c_str());
  EXPECT_TRUE(sim::RegistryKeyExists(stored64 + u"\\InProcServer32")) << "not in the program's own view";
  // Deleting the subkey through the 64-bit view first lets the parent be deleted next.
  DeleteKey(kHkcr, (std::u16string(kClsid64) + u"\\InProcServer32").c_str(), win::kKeyWow64_64Key);
  DeleteKey(kHkcr, kClsid64, win::kKeyWow64_64Key);
  EXPECT_FALSE(sim::RegistryKeyExists(stored64));
}

TEST_F(RegistryAccess, On32BitWindowsThereIsOneView) {
  // Without WOW64 there is no redirection: the 64-bit view flag changes nothing and no Wow6432Node
  // key is created.
  sim::machine().os.wow64 = false;
  SetRegistryView(win::kKeyWow64_64Key);
  EXPECT_EQ(WriteString(kHklm, u"", u"exe32", u"x"), 0u);
  SetRegistryView(0);
  EXPECT_EQ(WriteString(kHkcr, kClsid64, u"", u"Norvex"), 0u);
  EXPECT_EQ(sim::GetRegistryString(u"HKLM\\Software\\Norvex", u"exe32"), u"x");
  EXPECT_EQ(sim::GetRegistryString(u"HKLM\\Software\\Classes\\" + std::u16string(kClsid64), u""), u"Norvex");
  EXPECT_FALSE(sim::RegistryKeyExists(u"HKLM\\Software\\Wow6432Node"));
}

TEST_F(RegistryAccess, ReadDwordTakesTheFirstFourBytesOfAnyType) {
  const std::u16string key = u"HKCU\\Software\\Norvex\\Setup";
  struct Case {
    const WChar* name;
    std::optional<sim::RegValue> value;
    uint32_t expected;
  } cases[] = {
      {u"Dword", sim::DwordValue(0x12345678), 0x12345678},
      {u"Zero", sim::DwordValue(0), 0},
      {u"Missing", std::nullopt, 99},
      {u"Text", sim::StringValue(u"1"), 0x31},  // the type is not examined
      {u"Short", sim::RegValue{win::kRegBinary, {1, 2}}, 0x0201},
      {u"Empty", sim::RegValue{win::kRegBinary, {}}, 99},
      {u"Long", sim::RegValue{win::kRegQword, {1, 0, 0, 0, 2, 0, 0, 0}}, 99},  // does not fit in 4 bytes
  };
  for (const auto& c : cases)
    if (c.value) sim::PutRegistryValue(key, c.name, *c.value);
  // At most four bytes are copied, with the upper ones left zero: the string '1' gives 0x31 and
  // bytes {1, 2} give 0x0201. An empty value, an eight-byte value, or a missing key or value gives
  // the default.
  for (const auto& c : cases) EXPECT_EQ(ReadDwordHKCU(u"Setup", c.name, 99), c.expected) << Utf8(c.name);
  EXPECT_EQ(ReadDwordHKCU(u"Missing", u"Dword", 99), 99u);
}

TEST_F(RegistryAccess, ReadStringFitsTheTextIntoTheBuffer) {
  const std::u16string key = u"HKCU\\Software\\Norvex\\Paths";
  struct Case {
    const WChar* name;
    std::optional<sim::RegValue> value;
    size_t capacity;
    bool ok;
    const WChar* expected;
  } cases[] = {
      {u"Plain", sim::StringValue(u"abc"), 16, true, u"abc"},
      {u"Exact", sim::StringValue(u"abc"), 4, true, u"abc"},
      {u"TooLong", sim::StringValue(u"abcd"), 4, false, u"def"},  // the default is cut too
      {u"Missing", std::nullopt, 16, false, u"default"},
      {u"Unterminated", sim::RegValue{win::kRegSz, {'a', 0, 'b', 0, 'c', 0}}, 2, false, u"d"},
      {u"UnterminatedFull", sim::RegValue{win::kRegSz, {'a', 0, 'b', 0, 'c', 0}}, 16, true, u"abc"},
      {u"Odd", sim::RegValue{win::kRegSz, {'a', 0, 'b'}}, 16, true, u"a"},
      {u"Expand", sim::StringValue(u"%TEMP%", win::kRegExpandSz), 16, true, u"%TEMP%"},
      {u"", sim::StringValue(u"default value"), 16, true, u"default value"},
  };
  for (const auto& c : cases)
    if (c.value) sim::PutRegistryValue(key, c.name, *c.value);
  // A text that fits with its terminator is copied. One that does not returns false, and the
  // default goes in instead, cut to capacity - 1 characters ('default' in 4 units gives 'def').
  // Data without a terminator gets one when there is room, an odd byte count drops its last byte,
  // REG_EXPAND_SZ comes back unexpanded, and the empty name reads the key's default value.
  for (const auto& c : cases) {
    WChar out[16];
    // The '#' fill shows whether a terminator was written.
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(ReadStringHKCU(u"Paths", c.name, out, u"default", c.capacity), c.ok) << Utf8(c.name);
    EXPECT_EQ(Text(out), Text(c.expected)) << Utf8(c.name);
  }
}

TEST_F(RegistryAccess, AnUnterminatedTextFillingTheBufferLosesItsLastCharacter) {
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex", u"Raw",
                        sim::RegValue{win::kRegSz, {'a', 0, 'b', 0, 'c', 0}});
  WChar out[4] = {u'#', u'#', u'#', u'#'};
  // Three units hold two characters and the terminator, and the cut text still answers true.
  EXPECT_TRUE(ReadStringHKCU(u"", u"Raw", out, u"", 3));
  EXPECT_EQ(Text(out), u"ab");
  EXPECT_FALSE(ReadStringHKCU(u"", u"Raw", out, u"", 0)) << "nothing can be written";
  EXPECT_EQ(out[0], u'a');
}

TEST_F(RegistryAccess, WithoutAdministratorRightsMachineWritesAreDenied) {
  sim::machine().administrator = false;
  auto before = sim::SnapshotRegistry();
  EXPECT_EQ(
      WriteString(kHklm, u"\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe", u"", u"x"),
      win::kErrorAccessDenied);
  EXPECT_EQ(WriteString(kHklm, u"", u"exe32", u"x"), win::kErrorAccessDenied);
  // HKCR counts as a machine write, since it lands under HKLM.
  EXPECT_EQ(WriteString(kHkcr, u"Norvex", u"", u"x"), win::kErrorAccessDenied);
  EXPECT_EQ(WriteDword(kHkcr, u".nvx", u"x", 1), win::kErrorAccessDenied);
  EXPECT_EQ(sim::SnapshotRegistry(), before) << sim::DiffRegistry(before, sim::SnapshotRegistry());
  // The current user's own keys stay writable.
  EXPECT_EQ(WriteDwordHKCU(u"Setup", u"ShellExt", 1), 0u);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"ShellExt", 0), 1u);
}

TEST_F(RegistryAccess, AFailedCallIsReportedAndLeavesNoHandleOpen) {
  struct Case {
    const char* call;
    uint32_t error;
  } cases[] = {{"RegCreateKeyExW", win::kErrorAccessDenied}, {"RegSetValueExW", 1450}};
  for (const auto& c : cases) {
    sim::Reset();
    // The injected error hits one call only, so the retry below succeeds.
    sim::FailCall(c.call, c.error);
    EXPECT_EQ(WriteStringHKCU(u"Setup", u"Type", u"x"), c.error) << c.call;
    EXPECT_EQ(sim::OpenRegistryHandles(), 0u) << c.call;
    EXPECT_EQ(WriteStringHKCU(u"Setup", u"Type", u"x"), 0u) << c.call;
  }
  // A failed query or open gives the default, as if the value were missing.
  sim::FailCall("RegQueryValueExW", 1450);
  WChar out[8];
  EXPECT_FALSE(ReadStringHKCU(u"Setup", u"Type", out, u"d", 8));
  EXPECT_EQ(Text(out), u"d");
  sim::FailCall("RegOpenKeyExW", win::kErrorAccessDenied);
  EXPECT_EQ(ReadDwordHKCU(u"Setup", u"Type", 5), 5u);
}

TEST_F(RegistryAccess, APathThatDoesNotFitReachesNoKey) {
  // 16 + 5 + 489 characters: cut at 511, the child's path would end in a backslash right after
  // its parent, and so name the parent.
  std::u16string parent = u"Deep\\" + std::u16string(489, u'p');
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\" + parent, u"Keep", sim::DwordValue(1));
  std::u16string child = parent + u"\\child";
  auto before = sim::SnapshotRegistry();
  EXPECT_EQ(WriteDwordHKCU(child.c_str(), u"Keep", 2), win::kErrorInvalidName);
  EXPECT_EQ(WriteStringHKCU(child.c_str(), u"Keep", u"2"), win::kErrorInvalidName);
  EXPECT_FALSE(KeyExists(kHkcu, child.c_str()));
  EXPECT_EQ(ReadDwordHKCU(child.c_str(), u"Keep", 9), 9u);
  DeleteValueHKCU(child.c_str(), u"Keep");
  DeleteKey(kHkcu, child.c_str());
  DeleteKeyTree(kHkcu, child.c_str());
  // Every call leaves the registry as it was. The writes return kErrorInvalidName, the read gives
  // its default, and no deletion reaches the parent or its Keep value.
  EXPECT_EQ(sim::SnapshotRegistry(), before) << sim::DiffRegistry(before, sim::SnapshotRegistry());
}

TEST_F(RegistryAccess, DeleteValueRemovesOneValue) {
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"A", sim::DwordValue(1));
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"B", sim::DwordValue(2));
  // Value names match without regard to case, and a missing value or key is passed over without
  // error.
  DeleteValueHKCU(u"Setup", u"a");
  DeleteValueHKCU(u"Setup", u"Missing");
  DeleteValueHKCU(u"Missing", u"B");
  EXPECT_FALSE(sim::GetRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"A"));
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex\\Setup", u"B"), 2u);
}

TEST_F(RegistryAccess, TheSettingsRootHasNoRegistryCounterpart) {
  auto before = sim::SnapshotRegistry();
  // kSettingsRoot maps to no registry root: writes return kErrorInvalidHandle, reads give their
  // default, and nothing in the registry changes.
  EXPECT_EQ(WriteDword(kSettingsRoot, u"Global", u"Integration", 0), win::kErrorInvalidHandle);
  EXPECT_EQ(ReadDword(kSettingsRoot, u"Global", u"Integration", 1), 1u);
  EXPECT_FALSE(KeyExists(kSettingsRoot, u"Global"));
  EXPECT_EQ(sim::SnapshotRegistry(), before);
}
