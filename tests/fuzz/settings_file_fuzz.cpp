// The settings file loader: the input is "Norvex.ini" beside the executable, followed by a few
// operations on the product's settings. Its last byte is the number of operations (0 to 7), each
// three bytes long and taken from just before it; the rest is the file. The file is loaded, the
// operations run through the registry access layer, the file is saved, and a new process loads
// it again: it must find exactly the entries that were saved, and saving them once more must give
// the same bytes. The registry is never touched for the product's own keys.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "common/strings.h"
#include "fuzz_support.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/utf8_text.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/settings_file_bytes.h"
#include "support/stored_settings.h"

namespace {
constexpr size_t kOperationBytes = 3;

void Print(const char* title, const std::vector<Entry>& entries) {
  std::fprintf(stderr, "%s:\n", title);
  for (const Entry& e : entries)
    std::fprintf(stderr, "  [%s] = [%s] (%d)\n", sim::Utf8(e.name).c_str(), sim::Utf8(e.text).c_str(), int(e.kind));
}

// Keys and names of the product's settings, and texts that the file format must carry whole.
constexpr const WChar* kKeys[] = {u"", u"Setup", u"Setup\\.zip", u"Setup\\Links", u"Global", u"Interface\\Themes",
                                  u"Setup\\", u"\\Software\\Norvex\\Setup"};
constexpr const WChar* kNames[] = {u"ShellExt", u"Type", u"", u"Set", u"Integration", u"SaveSettings",
                                   u"A=B", nullptr};
constexpr const WChar* kTexts[] = {u"", u"Norvex", u"\"quoted\"", u"bin:0102", u"  blanks  ", u"\"",
                                   u"one\r\ntwo", u"a=b", u"tab\t", u"line\nbreak", u"\u00E9\uFEFF"};
constexpr RegRoot kRoots[] = {RegRoot::CurrentUser, RegRoot::LocalMachine, kSettingsRoot};

// What a new run finds: the entries as saved, except that loading reads the three Global flags
// and writes each back as a plain 0 or 1 (a missing one as 1).
std::vector<Entry> ReadBack(std::vector<Entry> entries) {
  for (const WChar* flag : {u"AppData", u"Integration", u"SaveSettings"}) {
    const std::u16string name = u"Global\\" + std::u16string(flag);
    const Entry normal{name, ReadDword(kSettingsRoot, u"Global", flag, 1) != 0 ? u"1" : u"0", SettingsKind::Plain};
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (at != entries.end()) {
      *at = normal;
    } else {
      at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name > name; });
      entries.insert(at, normal);
    }
  }
  return entries;
}

template <typename T, size_t N>
const T& Pick(const T (&table)[N], uint8_t byte) {
  return table[byte % N];
}

// One operation: what it does is chosen by its first byte, its arguments by the other two.
void RunOperation(const uint8_t* op) {
  const RegRoot root = Pick(kRoots, op[0] >> 4);
  const WChar* key = Pick(kKeys, op[1]);
  const WChar* name = Pick(kNames, op[1] >> 3);
  WChar read[64];
  switch (op[0] % 7) {
    case 0: WriteDword(root, key, name, op[2] * 0x01010101u); break;
    case 1: WriteString(root, key, name, Pick(kTexts, op[2])); break;
    case 2: DeleteValue(root, key, name); break;
    case 3: DeleteKeyTree(root, key); break;
    case 4: DeleteKey(root, key); break;
    case 5: ReadString(root, key, name, read, u"default", op[2] % 64 + 1); break;
    case 6: {
      // An entry that came from the file gets a new text of any kind under its own name, as far
      // as a line of the file can hold it (the registry layer refuses what it cannot).
      const std::vector<const SettingsEntry*> entries = SettingsInNameOrder();
      if (entries.empty()) break;
      const std::u16string entryName(entries[op[2] % entries.size()]->Name());
      const WChar* text = Pick(kTexts, op[1]);
      const SettingsKind kind = SettingsKind(op[2] % 3);
      if (FitsSettingsLine(entryName, text, kind)) SettingsSet(entryName.c_str(), text, kind);
      break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    size_t operations = size > 0 ? data[size - 1] % 8 : 0;
    if (operations * kOperationBytes + 1 > size) operations = 0;
    const size_t fileSize = size == 0 ? 0 : size - 1 - operations * kOperationBytes;
    const uint8_t* ops = data + fileSize;
    sim::MakeFile(kProgramSettingsFile, Bytes(data, fileSize));
    const sim::RegistrySnapshot registry = sim::SnapshotRegistry();

    EnsureSettingsLoaded();
    FUZZ_CHECK(IsSettingsFileLoaded());
    FUZZ_CHECK(sim::OpenFileHandles() == 0);
    // The flag as loaded decides, whatever the operations do to its entry.
    const bool mayWrite = ReadDword(kSettingsRoot, u"Global", u"SaveSettings", 1) != 0;
    for (size_t i = 0; i < operations; ++i) RunOperation(ops + i * kOperationBytes);
    const std::vector<Entry> saved = StoredEntries();
    const std::vector<Entry> expected = ReadBack(saved);

    FUZZ_CHECK(SaveSettingsFile() == mayWrite);
    FUZZ_CHECK(sim::OpenFileHandles() == 0);
    FUZZ_CHECK(!sim::PathExists(kProgramTempFile));
    const std::string bytes = sim::FileContent(kProgramSettingsFile).value_or("(missing)");
    if (!mayWrite) {
      FUZZ_CHECK(bytes == Bytes(data, fileSize));
      FreeSettings();
      return;
    }

    // A new run of the tool reads what this one wrote, and what it writes back, a third run reads
    // again and writes back byte for byte.
    // The first entry of the flag's name decides, as in every lookup; a later one of that name
    // is carried along unread. ReadBack leaves a first one, plain 0 or 1.
    const auto flag = std::find_if(expected.begin(), expected.end(),
                                   [](const Entry& e) { return e.name == u"Global\\SaveSettings"; });
    const bool writesAgain = flag != expected.end() && flag->text == u"1";
    std::string previous = bytes;
    for (int run = 0; run < 2; ++run) {
      ResetProcessState();
      EnsureSettingsLoaded();
      FUZZ_CHECK(IsSettingsFileLoaded());
      if (StoredEntries() != expected) {
        Print("saved", saved);
        Print("expected", expected);
        Print("read back", StoredEntries());
        FuzzFailure(__FILE__, __LINE__, "the file does not read back as it was saved");
      }
      FUZZ_CHECK(SaveSettingsFile() == writesAgain);
      const std::string again = sim::FileContent(kProgramSettingsFile).value_or("(missing)");
      if (run == 1 || !writesAgain) FUZZ_CHECK(again == previous);
      previous = again;
    }
    // The product's own keys lived in the file only; "\Software\Norvex\Setup" is an absolute key
    // and goes to the registry (under Wow6432Node for HKEY_LOCAL_MACHINE), which it may create.
    const sim::RegistrySnapshot after = sim::SnapshotRegistry();
    for (const std::string& line : registry.lines)
      FUZZ_CHECK(std::find(after.lines.begin(), after.lines.end(), line) != after.lines.end());
    for (const std::string& line : after.lines)
      if (std::find(registry.lines.begin(), registry.lines.end(), line) == registry.lines.end() &&
          line.find("\\Norvex") == std::string::npos)
        FuzzFailure(__FILE__, __LINE__, line.c_str());
    FreeSettings();  // as the process does at exit
  });
  return 0;
}
