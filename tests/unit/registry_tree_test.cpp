// Deleting keys one at a time and whole trees.
#include <gtest/gtest.h>

#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHkcu = RegRoot::CurrentUser;
constexpr RegRoot kHklm = RegRoot::LocalMachine;

class RegistryTree : public FreshProcess {
 protected:
  // Fails a test that leaves any simulated registry handle open, including handles left by a
  // failed deletion.
  void TearDown() override { EXPECT_EQ(sim::OpenRegistryHandles(), 0u) << "every handle is closed"; }

  // A tree wide enough that one pass, whose enumeration index runs on past deleted subkeys,
  // cannot remove it.
  static void Plant(const std::u16string& path) {
    // Each tree has 4 subkeys with 3 children each. Together with the root, that is 17 keys plus
    // one value.
    for (const WChar* a : {u"A", u"B", u"C", u"D"})
      for (const WChar* b : {u"1", u"2", u"3"})
        sim::PutRegistryValue(path + u"\\" + a + u"\\" + b, u"", sim::DwordValue(1));
    sim::PutRegistryValue(path, u"Value", sim::StringValue(u"x"));
  }
};
}  // namespace

// The sibling keys "NorvexOther" and "SetupOther" share a name prefix with the deleted keys, and
// the parent's "Keep" value must also survive.
TEST_F(RegistryTree, DeleteKeyTreeRemovesTheKeyWithEverythingBelowIt) {
  sim::AddRegistryKey(u"HKCU\\Software\\NorvexOther");
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex", u"Keep", sim::DwordValue(1));
  Plant(u"HKCU\\Software\\Norvex\\Setup");
  sim::AddRegistryKey(u"HKCU\\Software\\Norvex\\SetupOther");
  DeleteKeyTree(kHkcu, u"Setup");
  EXPECT_FALSE(sim::RegistryKeyExists(u"HKCU\\Software\\Norvex\\Setup"));
  EXPECT_TRUE(sim::RegistryKeyExists(u"HKCU\\Software\\Norvex\\SetupOther"));
  EXPECT_EQ(sim::GetRegistryDword(u"HKCU\\Software\\Norvex", u"Keep"), 1u);
  // The planted tree has 17 keys, so one open per key in a single pass would make 17 calls. More
  // calls show that the deletion repeated.
  EXPECT_GT(sim::CountCalls("RegOpenKeyExW"), 17u) << "more than one pass was needed";

  // The uninstaller's whole-product deletion: Software\Norvex goes, Software stays.
  DeleteKeyTree(kHkcu, u"");
  EXPECT_FALSE(sim::RegistryKeyExists(u"HKCU\\Software\\Norvex"));
  EXPECT_TRUE(sim::RegistryKeyExists(u"HKCU\\Software\\NorvexOther"));
}

// Each root and key is mapped to where the simulator stores it. ClassesRoot lands under
// HKLM\Software\Classes, with CLSID under its Wow6432Node, and LocalMachine Software keys land
// under Wow6432Node. Returning to the snapshot taken before planting shows every tree went
// completely, and nothing else did.
TEST_F(RegistryTree, TreesInEveryRootAndView) {
  struct Case {
    RegRoot root;
    const WChar* key;
    const WChar* stored;
  } cases[] = {
      {kHkcr, u"Norvex", u"HKLM\\Software\\Classes\\Norvex"},
      {kHkcr, u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}",
       u"HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}"},
      {kHklm, u"", u"HKLM\\Software\\Wow6432Node\\Norvex"},
      {kHklm, u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver",
       u"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver"},
      {kHkcu, u"\\Software\\Classes\\Norvex", u"HKCU\\Software\\Classes\\Norvex"},
  };
  auto fresh = sim::SnapshotRegistry();
  for (const auto& c : cases) Plant(c.stored);
  for (const auto& c : cases) DeleteKeyTree(c.root, c.key);
  EXPECT_EQ(sim::SnapshotRegistry(), fresh) << sim::DiffRegistry(fresh, sim::SnapshotRegistry());
}

// A missing key, and an empty path that names a root ("\" under CurrentUser, "" under
// ClassesRoot), delete nothing. RegDeleteKeyW is not called even once.
TEST_F(RegistryTree, NothingIsDeletedForAMissingKeyOrTheRoot) {
  Plant(u"HKCU\\Software\\Norvex");
  Plant(u"HKLM\\Software\\Classes\\.nvx");
  auto before = sim::SnapshotRegistry();
  DeleteKeyTree(kHkcu, u"Missing");
  DeleteKeyTree(kHkcu, u"\\");  // an empty path: the root itself
  DeleteKeyTree(kHkcr, u"");
  DeleteKeyTree(kHkcr, u".nvx\\Missing");
  EXPECT_EQ(sim::SnapshotRegistry(), before) << sim::DiffRegistry(before, sim::SnapshotRegistry());
  EXPECT_EQ(sim::CountCalls("RegDeleteKeyW"), 0u);
}

TEST_F(RegistryTree, SubkeysWithTheLongestNamesAreDeletedToo) {
  // 255 characters is the registry's longest key name. The sibling "zzz" must also go after the
  // long subkey is removed.
  std::u16string longName(255, u'n');
  sim::AddRegistryKey(u"HKCU\\Software\\Norvex\\Setup\\" + longName + u"\\Inner");
  sim::AddRegistryKey(u"HKCU\\Software\\Norvex\\Setup\\zzz");
  DeleteKeyTree(kHkcu, u"Setup");
  EXPECT_FALSE(sim::RegistryKeyExists(u"HKCU\\Software\\Norvex\\Setup"));
}

TEST_F(RegistryTree, KeysThatCannotBeDeletedEndTheRepetition) {
  Plant(u"HKLM\\Software\\Wow6432Node\\Norvex");
  // As a non-administrator, every HKLM deletion is refused. The call still returns, leaving the
  // registry unchanged.
  sim::machine().administrator = false;
  auto before = sim::SnapshotRegistry();
  DeleteKeyTree(kHklm, u"");
  EXPECT_EQ(sim::SnapshotRegistry(), before);

  sim::machine().administrator = true;
  // Every RegDeleteKeyW is made to fail with access denied. Again the repetition stops, and
  // nothing changes.
  sim::FailCall("RegDeleteKeyW", win::kErrorAccessDenied, 0, -1);
  DeleteKeyTree(kHklm, u"");
  EXPECT_EQ(sim::SnapshotRegistry(), before);
}

// DeleteKey removes one key only when that key has no subkeys. A missing key such as ".n01" is
// ignored.
TEST_F(RegistryTree, DeleteKeyRemovesOneKeyWithoutSubkeys) {
  sim::PutRegistryValue(u"HKLM\\Software\\Classes\\.gz\\ShellNew", u"NullFile", sim::StringValue(u""));
  sim::PutRegistryValue(u"HKLM\\Software\\Classes\\.n00", u"", sim::StringValue(u"Norvex"));
  DeleteKey(kHkcr, u".gz");
  DeleteKey(kHkcr, u".n00");
  DeleteKey(kHkcr, u".n01");
  EXPECT_TRUE(sim::RegistryKeyExists(u"HKLM\\Software\\Classes\\.gz\\ShellNew"))
      << "a key with subkeys stays";
  EXPECT_FALSE(sim::RegistryKeyExists(u"HKLM\\Software\\Classes\\.n00"));

  sim::AddRegistryKey(u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
  // The simulator stores this key outside Wow6432Node. The differently cased "SOFTWARE" still
  // finds it.
  DeleteKey(kHklm, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
  EXPECT_FALSE(
      sim::RegistryKeyExists(u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"));
}
