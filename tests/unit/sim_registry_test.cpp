// What the simulated registry adds to the contract suite: the machine knobs, injected faults
// and the snapshots tests compare.
#include "platform/sim/sim_registry.h"

#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

using platform::RegRoot;
using SimRegistry = FreshProcess;

namespace {
// Root only shortens the calls below by turning a RegRoot into its predefined key through
// platform::RootKey.
platform::RegistryKey Root(RegRoot root) { return platform::RootKey(root); }
}  // namespace

// The .nvx key is put only under HKLM\Software\Classes, and administrator rights are then taken
// away. Writes through ClassesRoot, and creating or deleting machine keys, are each expected to
// fail with access denied, while opening the same key for reading later succeeds.
TEST_F(SimRegistry, WithoutAdministratorRightsTheMachineKeysAreReadOnly) {
  sim::PutRegistryValue(u"HKLM\\Software\\Classes\\.nvx", u"", sim::StringValue(u"Norvex"));
  sim::machine().administrator = false;
  // The snapshot taken before the denied calls is compared after them, so a call that reports
  // access denied but still changes the registry fails the test.
  auto before = sim::SnapshotRegistry();
  platform::RegistryKey key = nullptr;
  // A four-byte value, matching the size 4 passed with kRegDword.
  const uint32_t value = 1;
  EXPECT_EQ(platform::OpenRegistryKey(Root(RegRoot::ClassesRoot), u".nvx", win::kKeyWrite, &key),
            win::kErrorAccessDenied);
  // Creating a new machine key is denied even when only read access is asked for.
  EXPECT_EQ(platform::CreateRegistryKey(Root(RegRoot::LocalMachine), u"Software\\New", win::kKeyRead, &key,
                                        nullptr),
            win::kErrorAccessDenied);
  EXPECT_EQ(platform::CreateRegistryKey(Root(RegRoot::ClassesRoot), u".nvx", win::kKeyWrite, &key, nullptr),
            win::kErrorAccessDenied);
  // Passing the root itself as the key writes a value named x directly under HKLM.
  EXPECT_EQ(platform::SetRegistryValue(Root(RegRoot::LocalMachine), u"x", win::kRegDword, &value, 4),
            win::kErrorAccessDenied);
  EXPECT_EQ(platform::DeleteRegistryKey(Root(RegRoot::ClassesRoot), u".nvx"), win::kErrorAccessDenied);
  // DiffRegistry turns the two snapshots into readable lines, so a failure shows what changed.
  EXPECT_EQ(sim::SnapshotRegistry(), before) << sim::DiffRegistry(before, sim::SnapshotRegistry());

  // Reading stays allowed, and the user's own keys stay writable.
  ASSERT_EQ(platform::CreateRegistryKey(Root(RegRoot::ClassesRoot), u".nvx", win::kKeyRead, &key, nullptr),
            0u);
  // Each key opened here is closed before the next open, because the end of the test requires no
  // simulated handle to remain open.
  platform::CloseRegistryKey(key);
  ASSERT_EQ(platform::CreateRegistryKey(Root(RegRoot::CurrentUser), u"Software\\Norvex", win::kKeyWrite, &key,
                                        nullptr),
            0u);
  EXPECT_EQ(platform::SetRegistryValue(key, u"x", win::kRegDword, &value, 4), 0u);
  platform::CloseRegistryKey(key);
  EXPECT_EQ(sim::OpenRegistryHandles(), 0u);
}

// FailCall makes the next RegOpenKeyExW return the given code. The key is seeded with a non-null
// value to show that a failed open writes null, and LastError must stay at the 0 set first. The
// second call succeeds, so the fault hits one call only, and CountCalls counts both calls, the
// failed one included.
TEST_F(SimRegistry, AnInjectedFaultIsAnsweredWithoutTouchingTheLastError) {
  platform::SetLastErrorCode(0);
  sim::FailCall("RegOpenKeyExW", win::kErrorAccessDenied);
  platform::RegistryKey key = reinterpret_cast<platform::RegistryKey>(1);
  EXPECT_EQ(platform::OpenRegistryKey(Root(RegRoot::CurrentUser), u"Software", win::kKeyRead, &key),
            win::kErrorAccessDenied);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(platform::LastError(), 0u);
  EXPECT_EQ(platform::OpenRegistryKey(Root(RegRoot::CurrentUser), u"Software", win::kKeyRead, &key), 0u);
  EXPECT_EQ(platform::CloseRegistryKey(key), 0u);
  EXPECT_EQ(sim::CountCalls("RegOpenKeyExW"), 2u);
}

// With wow64 false the simulated machine is 32-bit Windows, and the three view flags, none, 64-bit
// and 32-bit, must all create the same key.
TEST_F(SimRegistry, A32BitWindowsHasOneViewAndIgnoresTheViewFlags) {
  sim::machine().os.wow64 = false;
  for (uint32_t view : {0u, win::kKeyWow64_64Key, win::kKeyWow64_32Key}) {
    platform::RegistryKey key;
    ASSERT_EQ(platform::CreateRegistryKey(Root(RegRoot::ClassesRoot), u"CLSID\\{X}", win::kKeyWrite | view,
                                          &key, nullptr),
              0u);
    platform::CloseRegistryKey(key);
  }
  // The three creations leave a single {X} subkey, and no snapshot line may name Wow6432Node.
  EXPECT_EQ(sim::RegistrySubkeys(u"HKLM\\Software\\Classes\\CLSID"), std::vector<std::u16string>{u"{X}"});
  auto snapshot = sim::SnapshotRegistry();
  for (const auto& line : snapshot.lines) EXPECT_EQ(line.find("Wow6432Node"), std::string::npos) << line;
}

// The expected diff shows the snapshot format. Lines are ordered by path, not by the order of the
// puts, and each key comes before its values. The default value is written @, REG_SZ data is
// quoted as UTF-8 (é as C3 A9), and raw data is given by type number and hex bytes.
TEST_F(SimRegistry, SnapshotsShowKeysValuesAndSharedKeysReadably) {
  auto before = sim::SnapshotRegistry();
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Setup", u"Set", sim::DwordValue(1));
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex", u"", sim::StringValue(u"Caf\u00E9"));
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex", u"Raw", sim::RegValue{win::kRegSz, {'a', 0}});
  sim::PutRegistryValue(u"HKLM\\Software\\Wow6432Node\\Norvex", u"Blob",
                        sim::RegValue{win::kRegBinary, {0, 0xAB}});
  EXPECT_EQ(sim::DiffRegistry(before, sim::SnapshotRegistry()),
            "+ HKCU\\Software\\Norvex\n"
            "+ HKCU\\Software\\Norvex : @ = REG_SZ \"Caf\xC3\xA9\"\n"
            "+ HKCU\\Software\\Norvex : \"Raw\" = type 1, 2 bytes: 61 00\n"
            "+ HKCU\\Software\\Norvex\\Setup\n"
            "+ HKCU\\Software\\Norvex\\Setup : \"Set\" = REG_DWORD 1\n"
            "+ HKLM\\Software\\Wow6432Node\\Norvex\n"
            "+ HKLM\\Software\\Wow6432Node\\Norvex : \"Blob\" = type 3, 2 bytes: 00 ab\n");
  auto after = sim::SnapshotRegistry();
  // Snapshots also list shared keys as "key -> key" lines, here the 32-bit Classes key pointing
  // into HKLM\Software\Classes\Wow6432Node.
  EXPECT_NE(std::find(after.lines.begin(), after.lines.end(),
                      "HKLM\\Software\\Wow6432Node\\Classes -> HKLM\\Software\\Classes\\Wow6432Node"),
            after.lines.end());
  // The reversed diff lists removals with "- ", and identical snapshots diff to an empty string.
  EXPECT_EQ(sim::DiffRegistry(after, before).substr(0, 2), "- ");
  EXPECT_EQ(sim::DiffRegistry(after, after), "");
}
