/*
 * Tests how the data folder is chosen, each in a fresh simulated process whose registry, files and
 * shell calls are faked. GetDefaultDataFolder always writes the candidate under the shell's
 * roaming app-data folder into dest when the shell call succeeds. It reports whether the folder
 * exists, and creates it when its last argument is true. GetUserDataFolder takes the AppData value
 * under the current user's Paths key when that folder exists, then the default folder when it
 * exists, and otherwise C:\Program Files (x86)\Norvex. A failed shell call leaves dest empty.
 */
#include "settings/data_folder.h"

#include <gtest/gtest.h>

#include "common/strings.h"
#include "platform/registry.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

using DataFolder = FreshProcess;

namespace {
constexpr const char16_t* kDefault = u"C:\\users\\root\\AppData\\Roaming\\Norvex";

// Stores the value as a registry string whose byte length includes the terminator. For example,
// "C:\Portable" has 11 characters, giving 24 bytes. An ASSERT failure here returns from this
// helper only, not from the test.
void SetAppDataValue(const WChar* folder) {
  platform::RegistryKey key = nullptr;
  ASSERT_EQ(platform::CreateRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser),
                                        u"Software\\Norvex\\Paths", win::kKeyWrite, &key, nullptr),
            0u);
  platform::SetRegistryValue(key, u"AppData", win::kRegSz, folder,
                             uint32_t((TextLength(folder) + 1) * sizeof(WChar)));
  platform::CloseRegistryKey(key);
}
}  // namespace

TEST_F(DataFolder, DefaultFolderIsFoundOrMade) {
  WChar dest[kPathCapacity];
  // Returns false while the folder is missing, yet dest still holds the candidate path.
  EXPECT_FALSE(GetDefaultDataFolder(dest, kPathCapacity, false));
  EXPECT_EQ(Text(dest), kDefault);  // the candidate stays
  EXPECT_FALSE(sim::PathExists(kDefault));
  EXPECT_TRUE(GetDefaultDataFolder(dest, kPathCapacity, true));
  EXPECT_TRUE(sim::PathExists(kDefault));
  EXPECT_TRUE(GetDefaultDataFolder(dest, kPathCapacity, false));
}

TEST_F(DataFolder, NoShellFolderGivesNothing) {
  sim::FailCall("SHGetSpecialFolderLocation", win::kErrorFileNotFound);
  WChar dest[kPathCapacity];
  // Returns false even when asked to create the folder, because without the shell folder there is
  // no candidate to make.
  EXPECT_FALSE(GetDefaultDataFolder(dest, kPathCapacity, true));
  EXPECT_EQ(Text(dest), u"");
}

TEST_F(DataFolder, UserFolderSources) {
  struct Case {
    const WChar* configured;  // null: no value
    bool makeConfigured, makeDefault, failShell;
    const WChar* expected;
  } cases[] = {
      {u"D:\\Data", false, false, false, u"C:\\Program Files (x86)\\Norvex"},  // missing drive
      {u"C:\\Portable", true, true, false, u"C:\\Portable"},
      {u"C:\\Portable", false, true, false, kDefault},
      {nullptr, false, true, false, kDefault},
      {nullptr, false, false, false, u"C:\\Program Files (x86)\\Norvex"},
      {nullptr, false, true, true, u"C:\\Program Files (x86)\\Norvex"},
  };
  for (const auto& c : cases) {
    // Resets the simulation before each case, so no registry value or folder leaks from one case
    // into the next.
    sim::Reset();
    if (c.configured) SetAppDataValue(c.configured);
    if (c.makeConfigured) sim::MakeFolder(c.configured);
    if (c.makeDefault) sim::MakeFolder(kDefault);
    if (c.failShell) sim::FailCall("SHGetSpecialFolderLocation", win::kErrorFileNotFound);
    WChar dest[kPathCapacity];
    GetUserDataFolder(dest, kPathCapacity, false);
    EXPECT_EQ(Text(dest), c.expected) << Utf8(c.configured ? c.configured : u"-");
  }
}

// A 3000-character value meets a capacity of 63. The sentinel at index 63 shows nothing is written
// past the capacity. A value that does not fit yields the fallback path rather than a cut-down
// one.
TEST_F(DataFolder, ALongConfiguredValueIsCutNotOverrun) {
  std::u16string longValue(3000, u'x');
  SetAppDataValue(longValue.c_str());
  WChar dest[64];
  dest[63] = u'#';
  GetUserDataFolder(dest, 63, false);
  EXPECT_EQ(dest[63], u'#');
  EXPECT_EQ(Text(dest), u"C:\\Program Files (x86)\\Norvex");
}
