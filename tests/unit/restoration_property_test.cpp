// Setup followed by uninstall gives every other program back what it had, byte for byte. Over
// many random machines (extensions owned by other programs, by nobody or not there, with
// defaults of any type or none, with and without subkeys and New-menu entries of every kind;
// other programs' old-style volumes and ".rev"; icons set on the archiver's own ProgIDs; the
// options stored in the registry or in a settings file, or not at all) and random histories (a
// second setup, an extension claimed by another program in between, uninstall by another user,
// an installer's settings file, the settings file in the uninstall list) every key and value of
// other programs ends as it began, but for what another program changed in between. A failing
// machine names its seed; NVX_RESTORE_SEED=<seed> runs that one alone, and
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
#include "settings/registry_access.h"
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

enum class Owner { Absent, BareKey, EmptyDefault, OtherProgram, OtherExpand, OtherBinary };
enum class ShellNew { None, NullFile, FileName, Both, EmptyKey, Rich };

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

// What happens between the machine's set-up and the uninstall.
struct History {
  bool secondSetup = false;
  std::vector<std::pair<size_t, bool>> reticked;  // rows whose "Set" changes before the second setup
  std::u16string claimed;                         // an extension another program claims after setup
  bool otherUser = false;                         // the uninstall runs as a user without our settings
  int installerFile = -1;                         // the installer's settings file: Integration 0/1
  bool listedSettingsFile = false;                // "Norvex.ini" in "Uninstall.lst"
};

sim::RegValue Bytes(uint32_t type, std::vector<uint8_t> data) { return {type, std::move(data)}; }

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
                              Owner::OtherProgram, Owner::OtherExpand, Owner::OtherBinary});
    if (e.owner == Owner::Absent) continue;
    const std::u16string key = Classes(e.name);
    sim::AddRegistryKey(key);
    if (e.owner == Owner::EmptyDefault) sim::PutRegistryValue(key, u"", sim::StringValue(u""));
    if (e.owner == Owner::OtherExpand) sim::PutRegistryValue(key, u"", sim::StringValue(u"%Other%" + e.name, 2));
    if (e.owner == Owner::OtherBinary) sim::PutRegistryValue(key, u"", Bytes(3, {0x4F, 0x00, 0x74}));
    if (e.owner == Owner::OtherProgram) {
      const std::u16string progId = u"Other" + e.name;
      PlantExtension(e.name, progId);
      if (Coin(random))
        sim::PutRegistryValue(Classes(progId + u"\\DefaultIcon"), u"", sim::StringValue(u"C:\\Other\\icon.ico,2"));
    }
    e.shellNew = Choose(random, {ShellNew::None, ShellNew::None, ShellNew::NullFile, ShellNew::FileName, ShellNew::Both,
                                 ShellNew::EmptyKey, ShellNew::Rich});
    const std::u16string shellNew = key + u"\\ShellNew";
    if (e.shellNew != ShellNew::None) sim::AddRegistryKey(shellNew);
    if (e.shellNew == ShellNew::NullFile || e.shellNew == ShellNew::Both || (e.shellNew == ShellNew::Rich && Coin(random)))
      sim::PutRegistryValue(shellNew, u"NullFile", sim::StringValue(u""));
    if (e.shellNew == ShellNew::FileName || e.shellNew == ShellNew::Both)
      sim::PutRegistryValue(shellNew, u"FileName", sim::StringValue(u"C:\\Other\\template" + e.name));
    if (e.shellNew == ShellNew::Rich) {
      sim::PutRegistryValue(shellNew, u"Data", Bytes(3, {0x50, 0x4B, 0x05, 0x06}));
      sim::PutRegistryValue(shellNew, u"Command", sim::StringValue(u"\"C:\\Other\\new.exe\" \"%1\"", 2));
      sim::PutRegistryValue(shellNew, u"ItemName", sim::StringValue(u"@C:\\Other\\res.dll,-5"));
      sim::PutRegistryValue(shellNew, u"IconPath", sim::StringValue(u"C:\\Other\\icon.ico"));
    }
    e.subkey = Coin(random, 0.25);
    if (e.subkey) sim::PutRegistryValue(key + u"\\OpenWithProgids", u"Other.Viewer", sim::StringValue(u""));
    m.description += sim::Utf8(e.name) + ":" + std::to_string(int(e.owner)) + "/" + std::to_string(int(e.shellNew)) +
                     (e.subkey ? "+" : "") + " ";
  }
  // Other programs' old-style volumes of the archiver's format, and their ".rev".
  for (int n = 0; n < 100; ++n) {
    if (!Coin(random, 0.04)) continue;
    const std::u16string volume = {u'.', u'n', char16_t(u'0' + n / 10), char16_t(u'0' + n % 10)};
    if (Coin(random))
      PlantExtension(volume, u"Other.Volume");
    else
      sim::AddRegistryKey(Classes(volume));
    m.description += sim::Utf8(volume) + " ";
  }
  if (Coin(random, 0.3)) {
    PlantExtension(u".rev", u"Other.Recovery", std::pair{u"NullFile", u""});
    m.description += ".rev ";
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

History PlanHistory(uint32_t seed, const Machine& m) {
  std::mt19937 random(seed ^ 0x5bd1e995u);
  History h;
  h.secondSetup = Coin(random, 0.3);
  if (h.secondSetup && !m.settingsFile)
    for (size_t row = 0; row < kExtensionGroupCount; ++row)
      if (Coin(random, 0.2)) h.reticked.push_back({row, Coin(random)});
  if (Coin(random, 0.3)) {
    const Extension& e = m.extensions[std::uniform_int_distribution<size_t>(0, m.extensions.size() - 1)(random)];
    h.claimed = e.name;
  }
  h.otherUser = Coin(random, 0.2);
  if (Coin(random, 0.2)) h.installerFile = Coin(random) ? 1 : 0;
  h.listedSettingsFile = Coin(random, 0.2);
  return h;
}

std::string Describe(const History& h) {
  std::string text;
  if (h.secondSetup) text += "second setup (" + std::to_string(h.reticked.size()) + " rows changed) ";
  if (!h.claimed.empty()) text += sim::Utf8(h.claimed) + " claimed ";
  if (h.otherUser) text += "another user uninstalls ";
  if (h.installerFile >= 0) text += "installer's settings file, Integration " + std::to_string(h.installerFile) + " ";
  if (h.listedSettingsFile) text += "settings file listed ";
  return text;
}

// The changes another program made in between: the ProgID it gave an extension it claimed.
std::set<std::string> ChangesByOthers(const History& h, const sim::RegistrySnapshot& before) {
  std::set<std::string> changes;
  if (h.claimed.empty()) return changes;
  const std::string key = sim::Utf8(Classes(h.claimed));
  changes.insert("+ " + key + " : @ = REG_SZ \"Claimer" + sim::Utf8(h.claimed) + "\"");
  bool existed = false;
  for (const std::string& line : before.lines) {
    if (line == key) existed = true;
    if (line.starts_with(key + " : @ = ")) changes.insert("- " + line);
  }
  if (!existed) changes.insert("+ " + key);
  return changes;
}

std::vector<std::string> UnexplainedChanges(const std::set<std::string>& byOthers, const std::string& changes) {
  std::vector<std::string> unexplained;
  for (size_t at = 0; at < changes.size();) {
    const size_t end = changes.find('\n', at);
    const std::string line = changes.substr(at, end - at);
    if (!byOthers.contains(line)) unexplained.push_back(line);
    at = end + 1;
  }
  return unexplained;
}

// ".rev" counts as the product's own wherever it stands; another program's must come back too.
std::vector<std::string> RecoveryLines(const sim::RegistrySnapshot& snapshot) {
  const std::string key = sim::Utf8(Classes(u".rev"));
  std::vector<std::string> lines;
  for (const std::string& line : snapshot.lines)
    if (line == key || line.starts_with(key + " ") || line.starts_with(key + "\\")) lines.push_back(line);
  return lines;
}

// What the history lays out before the first setup; the installer starts the tool in the
// installation folder.
void PrepareHistory(const History& h) {
  sim::SetCurrentFolder(kInstallFolder);
  if (h.installerFile >= 0) {
    const std::u16string folder = u"C:\\Downloads";
    sim::MakeFile(folder + u"\\norvex-setup.exe");
    sim::MakeFile(folder + u"\\norvex.ini", Utf16Le(h.installerFile ? u"Global\\Integration=1\r\n" : u"Global\\Integration=0\r\n"));
    sim::SetEnvironmentVariable(u"sfxname", std::u16string_view(u"C:\\Downloads\\norvex-setup.exe"));
  }
  if (h.listedSettingsFile)
    sim::MakeFile(kInstallFolder + u"\\Uninstall.lst",
                  "Formats\\7z.fmt\r\nFormats\\zip.fmt\r\nFormats\r\nNorvex.exe\r\nnvxext.dll\r\nnvxext64.dll\r\n"
                  "norvex.chm\r\nnvxnew.dat\r\nzipnew.dat\r\nNorvex.ini\r\nuninstall.exe\r\nUninstall.lst\r\n");
}

// The history's steps after the first setup, and the uninstall.
void FinishHistory(const History& h, int& setup, int& uninstall) {
  if (h.secondSetup) {
    for (const auto& [row, set] : h.reticked)
      sim::PutRegistryValue(Settings(u"Setup\\" + std::u16string(ExtensionGroups[row].Primary)), u"Set",
                            sim::DwordValue(set));
    setup |= RunToolProcess(u"/setup /S");
  }
  if (!h.claimed.empty())
    sim::PutRegistryValue(Classes(h.claimed), u"", sim::StringValue(u"Claimer" + h.claimed));
  if (h.otherUser) {
    ResetProcessState();
    DeleteKeyTree(RegRoot::CurrentUser, u"\\Software\\Norvex");
  }
  uninstall = RunToolProcess(u"/S");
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
    const History h = PlanHistory(seed, m);
    PrepareHistory(h);
    const sim::RegistrySnapshot before = sim::SnapshotRegistry();
    const sim::FileSnapshot files = sim::SnapshotFiles();

    int setup = RunToolProcess(u"/setup /S"), uninstall = 0;
    // An icon set on one of the archiver's ProgIDs survives setup.
    std::string icons;
    for (const char16_t* progId : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV"}) {
      const std::u16string key = Classes(std::u16string(progId) + u"\\DefaultIcon");
      const auto was = std::find(before.lines.begin(), before.lines.end(),
                                 sim::Utf8(key) + " : @ = REG_SZ \"C:\\Icons\\mine.ico\"");
      if (was != before.lines.end() && sim::GetRegistryString(key, u"") != u"C:\\Icons\\mine.ico")
        icons += sim::Utf8(progId) + " ";
    }
    FinishHistory(h, setup, uninstall);
    const sim::RegistrySnapshot after = sim::SnapshotRegistry();
    std::vector<std::string> unexplained =
        UnexplainedChanges(ChangesByOthers(h, before), ForeignRegistryChanges(before, after));
    if (RecoveryLines(before) != RecoveryLines(after)) {
      unexplained.push_back(".rev changed from");
      for (const std::string& line : RecoveryLines(before)) unexplained.push_back("  " + line);
      unexplained.push_back("to");
      for (const std::string& line : RecoveryLines(after)) unexplained.push_back("  " + line);
    }
    const std::string fileChanges = ForeignFileChanges(files, sim::SnapshotFiles());

    if (setup == 0 && uninstall == 0 && unexplained.empty() && icons.empty() && fileChanges.empty()) continue;
    if (++failures > 5) continue;
    std::string report;
    for (const std::string& line : unexplained) report += "  " + line + "\n";
    ADD_FAILURE() << "machine " << seed << " (replay with NVX_RESTORE_SEED=" << seed << "): " << m.description
                  << "\n  history: " << Describe(h)
                  << "\n  exit statuses " << setup << " and " << uninstall
                  << (icons.empty() ? "" : "\n  icons overwritten: " + icons) << "\n"
                  << report << fileChanges;
  }
  EXPECT_EQ(failures, 0u);
  std::printf("[ property ] %u random machines, from seed %u\n", machines, first);
}
