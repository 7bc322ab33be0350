// Setup followed by uninstall gives every other program back what it had. Over many random
// machines (extensions owned by other programs, by nobody or not there, with and without
// subkeys and New-menu entries; icons set on the archiver's own ProgIDs; the options stored in
// the registry or in a settings file, or not at all) the keys of other programs end as they
// began, apart from the leftovers that the specified behaviour leaves (AllowedLeftovers). A
// failing machine names its seed; NVX_RESTORE_SEED=<seed> runs that one alone, and
// NVX_RESTORE_MACHINES=<count> sets how many are tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "integration/extension_list.h"
#include "integration/integration_options.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/utf8_text.h"
#include "support/exe_resources.h"
#include "support/integration_machine.h"
#include "support/settings_file_bytes.h"
#include "support/whole_run.h"

namespace {
// Under Wine a machine costs more; the host build tries the full number.
#if defined(_WIN32)
constexpr unsigned kDefaultMachines = 100;
#else
constexpr unsigned kDefaultMachines = 1000;
#endif

enum class Owner { Absent, BareKey, EmptyDefault, OtherProgram };
enum class ShellNew { None, NullFile, FileName, Both, EmptyKey };

struct Extension {
  std::u16string name;
  bool ownRow;  // row 0 or 1: the rows with New-menu entries
  Owner owner = Owner::Absent;
  ShellNew shellNew = ShellNew::None;
  bool subkey = false;  // another program's subkey under the extension
};

std::vector<Extension> AllExtensions() {
  std::vector<Extension> all;
  for (size_t row = 0; row < kExtensionGroupCount; ++row)
    ForEachExtension(ExtensionGroups[row].Extensions,
                     [&](const WChar* e) { all.push_back({e, row <= 1}); });
  all.push_back({u".ace", false});  // given back by every setup
  all.push_back({u".oth", false});  // not the archiver's at all
  return all;
}

struct Machine {
  std::vector<Extension> extensions;
  bool settingsFile = false;
  std::string description;  // for a failing seed
};

template <typename T>
T Choose(std::mt19937& random, std::initializer_list<T> choices) {
  return *(choices.begin() + std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random));
}

bool Coin(std::mt19937& random, double p = 0.5) { return std::bernoulli_distribution(p)(random); }

// Lays out a random machine: other programs' classes, and the options setup will find.
Machine PlantMachine(uint32_t seed) {
  std::mt19937 random(seed);
  Machine m;
  m.extensions = AllExtensions();
  for (Extension& e : m.extensions) {
    e.owner = Choose(random, {Owner::Absent, Owner::Absent, Owner::BareKey, Owner::EmptyDefault, Owner::OtherProgram,
                              Owner::OtherProgram});
    if (e.owner == Owner::Absent) continue;
    const std::u16string key = Classes(e.name);
    sim::AddRegistryKey(key);
    if (e.owner == Owner::EmptyDefault) sim::PutRegistryValue(key, u"", sim::StringValue(u""));
    if (e.owner == Owner::OtherProgram) {
      const std::u16string progId = u"Other" + e.name;
      PlantExtension(e.name, progId);
      if (Coin(random))
        sim::PutRegistryValue(Classes(progId + u"\\DefaultIcon"), u"", sim::StringValue(u"C:\\Other\\icon.ico,2"));
    }
    e.shellNew = Choose(random, {ShellNew::None, ShellNew::None, ShellNew::NullFile, ShellNew::FileName, ShellNew::Both,
                                 ShellNew::EmptyKey});
    const std::u16string shellNew = key + u"\\ShellNew";
    if (e.shellNew != ShellNew::None) sim::AddRegistryKey(shellNew);
    if (e.shellNew == ShellNew::NullFile || e.shellNew == ShellNew::Both)
      sim::PutRegistryValue(shellNew, u"NullFile", sim::StringValue(u""));
    if (e.shellNew == ShellNew::FileName || e.shellNew == ShellNew::Both)
      sim::PutRegistryValue(shellNew, u"FileName", sim::StringValue(u"C:\\Other\\template" + e.name));
    e.subkey = Coin(random, 0.25);
    if (e.subkey) sim::PutRegistryValue(key + u"\\OpenWithProgids", u"Other.Viewer", sim::StringValue(u""));
    m.description += sim::Utf8(e.name) + ":" + std::to_string(int(e.owner)) + "/" + std::to_string(int(e.shellNew)) +
                     (e.subkey ? "+" : "") + " ";
  }
  // Icons the user set on the archiver's ProgIDs before setup: never overwritten by it.
  for (const char16_t* progId : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV"})
    if (Coin(random, 0.2)) sim::PutRegistryValue(Classes(std::u16string(progId) + u"\\DefaultIcon"), u"",
                                                 sim::StringValue(u"C:\\Icons\\mine.ico"));

  // The options: stored values for some of them, in the registry or in a settings file.
  std::u16string settings = u"Global\\AppData=1\r\n";
  m.settingsFile = Coin(random, 0.3);
  if (m.settingsFile) {
    // Integration 0 keeps the registry out of reach; SaveSettings 0 keeps the file as it is.
    const bool integration = !Coin(random, 0.1), save = !Coin(random, 0.2);
    settings += integration ? u"Global\\Integration=1\r\n" : u"Global\\Integration=0\r\n";
    settings += save ? u"Global\\SaveSettings=1\r\n" : u"Global\\SaveSettings=0\r\n";
    m.description += std::string(integration ? "" : "Integration 0 ") + (save ? "" : "SaveSettings 0 ");
  }
  auto store = [&](const std::u16string& key, const std::u16string& name, uint32_t value) {
    if (m.settingsFile)
      settings += u"HKCU\\" + key + u"\\" + name + u"=" + (value ? u"1" : u"0") + u"\r\n";
    else
      sim::PutRegistryValue(Settings(key), name, sim::DwordValue(value));
  };
  for (size_t row = 0; row < kExtensionGroupCount; ++row)
    if (Coin(random, 0.6)) store(u"Setup\\" + std::u16string(ExtensionGroups[row].Primary), u"Set", Coin(random, 0.7));
  for (const char16_t* name : {u"Desktop", u"StartMenu", u"Programs"})
    if (Coin(random)) store(u"Setup\\Links", name, Coin(random));
  for (const char16_t* name : {u"ShellExt", u"LegacyMenu", u"CascadedMenu", u"MenuIcons"})
    if (Coin(random)) store(u"Setup", name, Coin(random, 0.7));
  for (const char16_t* name : {u"NewNVX", u"NewZIP"})
    if (Coin(random)) store(u"Setup\\MenuItems", name, Coin(random, 0.7));
  if (m.settingsFile) sim::MakeFile(kProgramSettingsFile, Utf16Le(settings));
  m.description += m.settingsFile ? "settings file" : "registry";
  return m;
}

// The changes to other programs' keys that setup and uninstall make by design, each for its
// reason; `changes` is what ForeignRegistryChanges reports, and what is left is unexplained.
std::vector<std::string> UnexplainedChanges(const Machine& m, const std::string& changes) {
  std::set<std::string> allowed;
  auto classes = [](const std::u16string& key) { return sim::Utf8(Classes(key)); };
  for (const Extension& e : m.extensions) {
    const std::string key = classes(e.name);
    // A key without a default value that was taken over gets back the former default as saved:
    // an empty text, which the saved state cannot tell from no value.
    if (e.owner == Owner::BareKey) allowed.insert("+ " + key + " : @ = REG_SZ \"\"");
    if (!e.ownRow) continue;
    // The New-menu entry is saved as one name: "FileName" wins over "NullFile", and an extension
    // that had none keeps the ShellNew key that the archiver's entry was written into.
    if (e.shellNew == ShellNew::Both) allowed.insert("- " + key + "\\ShellNew : \"NullFile\" = REG_SZ \"\"");
    if (e.shellNew == ShellNew::None && e.owner != Owner::Absent) allowed.insert("+ " + key + "\\ShellNew");
  }
  // The old-style volumes of the archiver's format (".n00" to ".n99") are given the former owner
  // of ".nvx" when it had one.
  const Extension& nvx = m.extensions.front();
  const std::string formerNvx = nvx.owner == Owner::OtherProgram ? "Other.nvx" : "";
  if (!formerNvx.empty())
    for (int n = 0; n < 100; ++n) {
      const std::u16string volume = {u'.', u'n', char16_t(u'0' + n / 10), char16_t(u'0' + n % 10)};
      const std::string key = classes(volume);
      allowed.insert("+ " + key);
      allowed.insert("+ " + key + " : @ = REG_SZ \"" + formerNvx + "\"");
    }
  std::vector<std::string> unexplained;
  for (size_t at = 0; at < changes.size();) {
    const size_t end = changes.find('\n', at);
    const std::string line = changes.substr(at, end - at);
    if (!allowed.contains(line)) unexplained.push_back(line);
    at = end + 1;
  }
  return unexplained;
}

unsigned FromEnvironment(const char* name, unsigned otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? unsigned(std::strtoul(text, nullptr, 10)) : otherwise;
}
}  // namespace

TEST(RestorationProperty, SetupThenUninstallGivesOtherProgramsBackWhatTheyHad) {
  const char* only = std::getenv("NVX_RESTORE_SEED");
  const uint32_t first = only && *only ? uint32_t(std::strtoul(only, nullptr, 10)) : 1;
  const unsigned machines = only && *only ? 1 : FromEnvironment("NVX_RESTORE_MACHINES", kDefaultMachines);
  unsigned failures = 0;
  for (uint32_t seed = first; seed < first + machines; ++seed) {
    sim::Reset();
    InstallExeResources();
    PlantInstalledProduct();
    const Machine m = PlantMachine(seed);
    const sim::RegistrySnapshot before = sim::SnapshotRegistry();
    const sim::FileSnapshot files = sim::SnapshotFiles();

    const int setup = RunToolProcess(u"/setup /S");
    // An icon set on one of the archiver's ProgIDs survives setup.
    std::string icons;
    for (const char16_t* progId : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV"}) {
      const std::u16string key = Classes(std::u16string(progId) + u"\\DefaultIcon");
      const auto was = std::find(before.lines.begin(), before.lines.end(),
                                 sim::Utf8(key) + " : @ = REG_SZ \"C:\\Icons\\mine.ico\"");
      if (was != before.lines.end() && sim::GetRegistryString(key, u"") != u"C:\\Icons\\mine.ico")
        icons += sim::Utf8(progId) + " ";
    }
    const int uninstall = RunToolProcess(u"/S");
    const sim::RegistrySnapshot after = sim::SnapshotRegistry();
    const std::vector<std::string> unexplained =
        UnexplainedChanges(m, ForeignRegistryChanges(before, after));
    const std::string fileChanges = ForeignFileChanges(files, sim::SnapshotFiles());

    if (setup == 0 && uninstall == 0 && unexplained.empty() && icons.empty() && fileChanges.empty()) continue;
    if (++failures > 5) continue;
    std::string report;
    for (const std::string& line : unexplained) report += "  " + line + "\n";
    ADD_FAILURE() << "machine " << seed << " (replay with NVX_RESTORE_SEED=" << seed << "): " << m.description
                  << "\n  exit statuses " << setup << " and " << uninstall
                  << (icons.empty() ? "" : "\n  icons overwritten: " + icons) << "\n"
                  << report << fileChanges;
  }
  EXPECT_EQ(failures, 0u);
  std::printf("[ property ] %u random machines, from seed %u\n", machines, first);
}
