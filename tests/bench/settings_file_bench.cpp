// A run over a large settings file (50,000 entries): the load on the first registry operation,
// 1,000 mixed reads and writes through the registry access layer, and the save; against the
// floor of any settings file, reading its bytes and writing them back. The goal is a run within
// 5x of that floor.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "common/file.h"
#include "common/text_reader.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "settings/registry_access.h"
#include "settings/name_sort.h"
#include "settings/settings_file.h"

namespace {
// Memory freed by one iteration stays with the process for the next, on the tool's side and the
// floor's alike. Otherwise whether an iteration faults its pages in again depends on where the
// heap's top happened to end after the one before: the same build measured 3,800 page faults a
// run in one order of the benchmarks and none in another, and its time doubled. A process that
// runs once faults in all it touches, whatever the allocator keeps.
const bool kFreedMemoryKept = mallopt(M_TRIM_THRESHOLD, 1 << 30) && mallopt(M_MMAP_THRESHOLD, 32 << 20);

constexpr std::u16string_view kPath = u"C:\\Program Files (x86)\\Norvex\\Norvex.ini";
constexpr int kEntries = 50000;
constexpr int kOperations = 1000;

struct Line {
  std::u16string key, name, value;  // value as written: plain, in quotes or after "bin:"
};

std::u16string Number(unsigned n) {
  std::u16string s;
  do s.insert(s.begin(), char16_t(u'0' + n % 10));
  while (n /= 10);
  return s;
}

// Keys and values as the archiver keeps them: histories of paths, column layouts, numbers and
// binary window placements.
std::vector<Line> MakeLines() {
  std::vector<Line> lines;
  for (unsigned i = 0; lines.size() < kEntries; ++i) {
    std::u16string n = Number(i);
    switch (i % 5) {
      case 0:
        lines.push_back({u"HKCU\\FolderHistory", u"Item" + n, u"\"C:\\Users\\Someone\\Documents\\Archives\\Folder " + n + u"\""});
        break;
      case 1:
        lines.push_back({u"HKCU\\Interface\\Columns\\Panel" + Number(i % 97), u"Width" + n, Number(i * 7 % 400)});
        break;
      case 2:
        lines.push_back({u"HKCU\\Setup\\Ext" + Number(i % 300), u"Owner" + n, u"\"Norvex.ZIP\""});
        break;
      case 3:
        lines.push_back({u"HKLM\\Profiles\\Profile" + Number(i % 1000), u"Switches" + n, u"\"-m5 -s -ep1 -r\""});
        break;
      default:
        lines.push_back({u"HKCU\\Interface\\Windows", u"Placement" + n, u"bin:2C0000000000000001000000FFFFFFFF"});
    }
  }
  for (const WChar* flag : {u"AppData", u"Integration", u"SaveSettings"}) lines.push_back({u"Global", flag, u"1"});
  return lines;
}

std::string Encode(const std::vector<Line>& lines, bool utf16) {
  std::u16string text;
  for (const auto& l : lines) text += l.key + u"\\" + l.name + u"=" + l.value + u"\r\n";
  std::string bytes = utf16 ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    if (utf16) bytes += char(c >> 8);
  }
  return bytes;
}

// The file as this tool writes it: sorted, UTF-16LE.
const std::string& SavedFile() {
  static const std::string bytes = [] {
    auto lines = MakeLines();
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.key + u"\\" + a.name < b.key + u"\\" + b.name; });
    return Encode(lines, true);
  }();
  return bytes;
}

// The same entries edited by hand: in no order, 8-bit text.
const std::string& HandEditedFile() {
  static const std::string bytes = [] {
    auto lines = MakeLines();
    std::shuffle(lines.begin(), lines.end(), std::mt19937(5));
    return Encode(lines, false);
  }();
  return bytes;
}

void FreshMachine(const std::string& bytes) {
  sim::Reset();
  sim::MakeFile(kPath, bytes);
  ResetProcessState();
}

// Reads, writes, key tests and deletions over names that exist and names that do not.
void MixedOperations(const std::vector<Line>& lines) {
  WChar text[2048];
  for (int i = 0; i < kOperations; ++i) {
    const Line& l = lines[size_t(i) * 7919 % lines.size()];
    RegRoot root = l.key.starts_with(u"HKLM") ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    std::u16string key = l.key.substr(l.key.find(u'\\') + 1);
    if (l.key == u"Global") continue;
    switch (i % 8) {
      case 0:
      case 1: benchmark::DoNotOptimize(ReadDword(root, key.c_str(), l.name.c_str(), 0)); break;
      case 2: ReadString(root, key.c_str(), l.name.c_str(), text, u"", 2048); break;
      case 3: WriteDword(root, key.c_str(), l.name.c_str(), uint32_t(i)); break;
      case 4: WriteString(root, key.c_str(), (l.name + u"New").c_str(), u"C:\\Temp"); break;
      case 5: benchmark::DoNotOptimize(KeyExists(root, key.c_str())); break;
      case 6: DeleteValue(root, key.c_str(), l.name.c_str()); break;
      default: benchmark::DoNotOptimize(KeyExists(root, (key + u"\\Missing").c_str()));
    }
  }
}

void RunOverFile(benchmark::State& state, const std::string& bytes) {
  static const std::vector<Line> lines = MakeLines();
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    state.ResumeTiming();
    EnsureSettingsLoaded();
    MixedOperations(lines);
    if (!SaveSettingsFile()) state.SkipWithError("not saved");
    FreeSettings();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_SettingsRun(benchmark::State& state) { RunOverFile(state, SavedFile()); }
void BM_SettingsRunHandEdited(benchmark::State& state) { RunOverFile(state, HandEditedFile()); }

// The floor: the same bytes read in the same pieces and written back whole.
void BM_ReadAndWriteBytes(benchmark::State& state) {
  const std::string& bytes = SavedFile();
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    state.ResumeTiming();
    std::string all;
    File in;
    in.Open(kPath.data(), 0);
    char piece[4096];
    while (uint32_t n = in.Read(piece, sizeof piece)) all.append(piece, n);
    in.Close();
    File out;
    out.Create(kPath.data(), kFileCreateShareRead);
    out.Write(all.data(), uint32_t(all.size()));
    out.Close();
    if (all.size() != bytes.size()) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The parts of the run, over either file, to see where its time goes.
void LoadOnlyOver(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    state.ResumeTiming();
    EnsureSettingsLoaded();
    state.PauseTiming();
    FreeSettings();
    state.ResumeTiming();
  }
}

void ReadTextOnlyOver(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    state.ResumeTiming();
    Array<WChar> text;
    TryReadText(kPath.data(), text);
    benchmark::DoNotOptimize(text.Count);
  }
}

void OperationsOnlyOver(benchmark::State& state, const std::string& bytes) {
  static const std::vector<Line> lines = MakeLines();
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    EnsureSettingsLoaded();
    state.ResumeTiming();
    MixedOperations(lines);
    state.PauseTiming();
    FreeSettings();
    state.ResumeTiming();
  }
}

void SaveOnlyOver(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    EnsureSettingsLoaded();
    state.ResumeTiming();
    SaveSettingsFile();
    state.PauseTiming();
    FreeSettings();
    state.ResumeTiming();
  }
}

void FreeOnlyOver(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshMachine(bytes);
    EnsureSettingsLoaded();
    state.ResumeTiming();
    FreeSettings();
  }
}

// The name sort alone, over the names of the hand-edited file in its order.
void BM_SortOnlyHandEdited(benchmark::State& state) {
  static const std::vector<std::u16string> names = [] {
    auto lines = MakeLines();
    std::shuffle(lines.begin(), lines.end(), std::mt19937(5));
    std::vector<std::u16string> all;
    for (const auto& l : lines) all.push_back(l.key + u"\\" + l.name);
    return all;
  }();
  std::vector<NamePosition> items(names.size());
  for (auto _ : state) {
    for (uint32_t i = 0; i < names.size(); ++i) items[i] = {names[i].data(), uint32_t(names[i].size()), i};
    if (!SortNames(items.data(), uint32_t(items.size()))) state.SkipWithError("no memory");
  }
}

void BM_LoadOnly(benchmark::State& state) { LoadOnlyOver(state, SavedFile()); }
void BM_LoadOnlyHandEdited(benchmark::State& state) { LoadOnlyOver(state, HandEditedFile()); }
void BM_ReadTextOnly(benchmark::State& state) { ReadTextOnlyOver(state, SavedFile()); }
void BM_ReadTextOnlyHandEdited(benchmark::State& state) { ReadTextOnlyOver(state, HandEditedFile()); }
void BM_OperationsOnly(benchmark::State& state) { OperationsOnlyOver(state, SavedFile()); }
void BM_OperationsOnlyHandEdited(benchmark::State& state) { OperationsOnlyOver(state, HandEditedFile()); }
void BM_SaveOnly(benchmark::State& state) { SaveOnlyOver(state, SavedFile()); }
void BM_SaveOnlyHandEdited(benchmark::State& state) { SaveOnlyOver(state, HandEditedFile()); }
void BM_FreeOnly(benchmark::State& state) { FreeOnlyOver(state, SavedFile()); }

BENCHMARK(BM_SettingsRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsRunHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnlyHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextOnlyHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperationsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperationsOnlyHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOnlyHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOnlyHandEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeOnly)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
