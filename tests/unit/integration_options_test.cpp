// The user's integration choices: their defaults, the owner rules of ".jar" and ".iso", the
// Windows 11 submenu rule, and how they are stored.
#include "integration/integration_options.h"

#include <gtest/gtest.h>

#include "integration/extension_list.h"
#include "platform/sim/sim_registry.h"
#include "support/fake_settings_file.h"
#include "support/fresh_process.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
using IntegrationOptionsTest = FreshProcess;

// The rows of .jar and .iso in ExtensionGroups. Whether these two are offered depends on the
// extension's current owner.
constexpr size_t kJar = 11, kIso = 12;

// Makes the simulated OS report a Windows 11 build and product name. The cascaded-menu tests below
// rely on this to get a Windows 11 default.
void BecomeWindows11() {
  sim::machine().os.build = 22631;
  sim::machine().os.wmiNames = {u"Microsoft Windows 11 Pro|C:\\WINDOWS|\\Device\\Harddisk0\\Partition1"};
}

// Gathers each extension that ForEachExtension hands to the callback, in order.
std::vector<std::u16string> Split(const WChar* list) {
  std::vector<std::u16string> parts;
  ForEachExtension(list, [&](const WChar* e) { parts.push_back(e); });
  return parts;
}
}  // namespace

// With nothing stored, every row except .jar is associated. CascadedMenu is off because the fresh
// simulated machine is not Windows 11.
TEST_F(IntegrationOptionsTest, NothingStoredGivesTheDefaults) {
  IntegrationOptions o = DefaultOptions();
  for (size_t row = 0; row < kExtensionGroupCount; ++row)
    EXPECT_EQ(o.Associate[row], row != kJar) << Utf8(ExtensionGroups[row].Primary);
  EXPECT_TRUE(o.Programs);
  EXPECT_TRUE(o.ShellExt);
  EXPECT_TRUE(o.MenuIcons);
  EXPECT_FALSE(o.Desktop);
  EXPECT_FALSE(o.StartMenu);
  EXPECT_FALSE(o.LegacyMenu);
  EXPECT_FALSE(o.CascadedMenu) << "Windows 10";
}

TEST_F(IntegrationOptionsTest, JarAndIsoFollowTheirOwners) {
  // Per these cases, .jar is offered only when its owner is already one of this program's ProgIds.
  // .iso is offered unless another program owns it. A stored Set of 0 turns either one off.
  struct Case {
    size_t row;
    const char16_t* owner;  // default value of the extension's key; null: no key
    uint32_t stored;        // "Set"
    bool offered;
  } cases[] = {
      {kJar, nullptr, 1, false},          // nobody's
      {kJar, u"jarfile", 1, false},       // another program's
      {kJar, u"Norvex", 1, true},         // the archiver's already
      {kJar, u"norvex.zip", 1, true},     // in any letter case
      {kJar, u"Norvex", 0, false},        // unticked by the user
      {kIso, nullptr, 1, true},           // nobody's
      {kIso, u"", 1, true},               // an empty default value
      {kIso, u"Windows.IsoFile", 1, false},
      {kIso, u"Norvex", 1, true},
      {kIso, u"Norvex", 0, false},
  };
  for (const auto& c : cases) {
    sim::Reset();
    const std::u16string ext = ExtensionGroups[c.row].Primary;
    // Only cases with an owner create the extension's class key. A null owner leaves the key
    // missing, which is not the same as an empty default value.
    if (c.owner) sim::PutRegistryValue(Classes(ext), u"", sim::StringValue(c.owner));
    sim::PutRegistryValue(Settings(u"Setup\\" + ext), u"Set", sim::DwordValue(c.stored));
    IntegrationOptions o;
    LoadIntegrationOptions(o);
    EXPECT_EQ(o.Associate[c.row], c.offered) << Utf8(ext) << " owned by " << (c.owner ? Utf8(c.owner) : "none");
  }
}

// On Windows 11 a stored CascadedMenu of 0 is ignored unless NewContextMenu is set. Once
// NewContextMenu is set, the stored value is honoured either way.
TEST_F(IntegrationOptionsTest, Windows11KeepsTheItemsInASubmenu) {
  BecomeWindows11();
  sim::PutRegistryValue(Settings(u"Setup"), u"CascadedMenu", sim::DwordValue(0));
  EXPECT_TRUE(DefaultOptions().CascadedMenu) << "whatever was stored";

  sim::PutRegistryValue(Settings(u"Setup"), u"NewContextMenu", sim::DwordValue(1));
  EXPECT_FALSE(DefaultOptions().CascadedMenu) << "unless NewContextMenu is set";
  sim::PutRegistryValue(Settings(u"Setup"), u"CascadedMenu", sim::DwordValue(1));
  EXPECT_TRUE(DefaultOptions().CascadedMenu);
}

// Off Windows 11, NewContextMenu alone does not turn the submenu on. The process state is reset
// before the OS changes, so the second DefaultOptions starts fresh.
TEST_F(IntegrationOptionsTest, CascadedMenuDefaultsOnOnlyOnWindows11) {
  sim::PutRegistryValue(Settings(u"Setup"), u"NewContextMenu", sim::DwordValue(1));
  EXPECT_FALSE(DefaultOptions().CascadedMenu);
  ResetProcessState();
  BecomeWindows11();
  EXPECT_TRUE(DefaultOptions().CascadedMenu);
}

TEST_F(IntegrationOptionsTest, SavedOptionsLoadBackAndAreStoredInOrder) {
  // Saving goes to an in-memory settings file whose entries record each name, kind and value in
  // the order written.
  FakeSettingsFile& file = UseFakeSettingsFile();
  IntegrationOptions saved;
  for (size_t row = 0; row < kExtensionGroupCount; ++row) saved.Associate[row] = row % 3 == 0;
  saved.Associate[kJar] = false;
  saved.Desktop = true;
  saved.StartMenu = false;
  saved.Programs = true;
  saved.ShellExt = false;
  saved.CascadedMenu = true;
  saved.MenuIcons = false;
  saved.LegacyMenu = true;
  SaveIntegrationOptions(saved);

  std::vector<std::u16string> names;
  for (const auto& e : file.entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.kind, SettingsKind::Plain) << Utf8(e.name);
  }
  std::vector<std::u16string> expected;
  // The expected order is each group's Set in ExtensionGroups order, followed by the links and the
  // menu options.
  for (const auto& g : ExtensionGroups) expected.push_back(u"HKCU\\Setup\\" + std::u16string(g.Primary) + u"\\Set");
  for (const char16_t* n : {u"Links\\Desktop", u"Links\\StartMenu", u"Links\\Programs", u"ShellExt",
                            u"CascadedMenu", u"MenuIcons", u"LegacyMenu"})
    expected.push_back(u"HKCU\\Setup\\" + std::u16string(n));
  EXPECT_EQ(names, expected) << "NewContextMenu is never written";
  // Row 2 is not a multiple of 3, so it is saved as 0; row 3 is a multiple of 3, so it is saved as
  // 1.
  EXPECT_EQ(file.entries[2].value, u"0");
  EXPECT_EQ(file.entries[3].value, u"1");

  IntegrationOptions loaded;
  LoadIntegrationOptions(loaded);
  for (size_t row = 0; row < kExtensionGroupCount; ++row)
    EXPECT_EQ(loaded.Associate[row], saved.Associate[row]) << row;
  EXPECT_EQ(loaded.Desktop, saved.Desktop);
  EXPECT_EQ(loaded.StartMenu, saved.StartMenu);
  EXPECT_EQ(loaded.Programs, saved.Programs);
  EXPECT_EQ(loaded.ShellExt, saved.ShellExt);
  EXPECT_EQ(loaded.CascadedMenu, saved.CascadedMenu);
  EXPECT_EQ(loaded.MenuIcons, saved.MenuIcons);
  EXPECT_EQ(loaded.LegacyMenu, saved.LegacyMenu);
}

// Only two ProgIds count, compared without regard to case. A longer suffix, a different name or an
// empty value does not count.
TEST_F(IntegrationOptionsTest, OwnAssociationIsEitherProgIdInAnyCase) {
  struct Case {
    const char16_t* progId;
    bool own;
  } cases[] = {{u"Norvex", true},      {u"NORVEX.zip", true}, {u"norvex.rev", false},
               {u"Norvex.ZIP2", false}, {u"7-Other", false},  {u"", false}};
  for (const auto& c : cases) {
    sim::PutRegistryValue(Classes(u".gz"), u"", sim::StringValue(c.progId));
    EXPECT_EQ(IsOwnAssociation(u".gz"), c.own) << Utf8(c.progId);
  }
  // An extension with no class key at all is not counted as its own.
  EXPECT_FALSE(IsOwnAssociation(u".missing"));
}

TEST_F(IntegrationOptionsTest, ExtensionListsSplitAtEachDot) {
  // A list is split at every dot, and each dot stays at the front of its extension. An empty list
  // yields nothing.
  EXPECT_EQ(Split(u".bz2.tbz2.bz.tbz"), (std::vector<std::u16string>{u".bz2", u".tbz2", u".bz", u".tbz"}));
  EXPECT_EQ(Split(u".nvx"), (std::vector<std::u16string>{u".nvx"}));
  EXPECT_EQ(Split(u""), (std::vector<std::u16string>{}));
  size_t total = 0;
  for (const auto& g : ExtensionGroups) {
    auto parts = Split(g.Extensions);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.front(), g.Primary) << "the primary extension is the first of the list";
    total += parts.size();
  }
  EXPECT_EQ(total, 29u);
  // An extension longer than the buffer is cut there, and the walk goes on at the next dot.
  std::u16string longList = u"." + std::u16string(60, u'x') + u".y";
  auto parts = Split(longList.c_str());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].size(), kExtensionCapacity - 1);
  EXPECT_EQ(parts[1], u".y");
}
