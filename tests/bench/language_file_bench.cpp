// Loading a language file of the largest size read (2 MiB), against the floor of any reader of
// those bytes: counting their lines with memchr. The goal is a load within 3x of the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/language_file.h"
#include "lang/language_file_reader.h"
#include "lang/string_key_table.h"

namespace {
// Sections, keys of the key table and keys of the bench's own, values with quotes, escapes,
// paths and accented letters, comments and blank lines, as translators write them.
std::string MakeLanguageFile() {
  std::string text = "***messages***\r\n; Norvex uninstall, language file\r\n\r\n";
  const char* values[] = {
      "\"Uninstall Norvex\"",
      "\"The file \\\"%s\\\" is in use.\\nIt is deleted at the next restart.\"",
      "Programme d\xE9sinstall\xE9 avec succ\xE8s",
      "\"C:\\\\Program Files\\\\Norvex\\\\Uninstall.lst\"  ",
      "&Associate Norvex with:",
      "\"  Column\\tgap  \"",
      "\"Norvex \\\"ZIP\\\" archive\"",
      "Help\\\\Contents",
  };
  for (unsigned round = 0; text.size() < kLanguageReadBytes; ++round) {
    std::string section;
    unsigned k = 0;
    for (const auto& row : StringKeyTable()) {
      std::string key = row.key;
      std::string prefix = key.substr(0, key.find(':'));
      if (prefix != section) {
        section = prefix;
        text += prefix == "s" ? std::string("\r\n:STRINGS\r\n") : "\r\n:DIALOG " + prefix.substr(1) + "\r\n";
      }
      const char* separator = k % 3 == 0 ? ", " : k % 3 == 1 ? " " : "\t";
      text += key.substr(key.find(':') + 1) + separator + values[(k + round) % 8] + "\r\n";
      if (k % 10 == 0) text += "IDX_ROUND" + std::to_string(round) + "_" + std::to_string(k) + " \"Extra text " +
                               std::to_string(k) + "\"\r\n";
      if (k % 25 == 0) text += "; " + std::string(40, '-') + "\r\n";
      ++k;
    }
  }
  text.resize(text.rfind("\r\n", kLanguageReadBytes) + 2);
  return text;
}

const std::string& FileBytes() {
  static const std::string bytes = MakeLanguageFile();
  return bytes;
}

// The file's bytes from `from` on, as far as the tool reads them, read and decoded as it does.
WChar* ReadAndDecode(const std::string& bytes, size_t from, bool wide, uint32_t& length) {
  LanguageBuffer buffer;
  if (!AllocateLanguageBuffer(wide, buffer)) std::abort();
  uint32_t size = uint32_t(std::min<size_t>(bytes.size() - from, buffer.Capacity));
  std::memcpy(buffer.Bytes, bytes.data() + from, size);
  return DecodeLanguageBytes(buffer, size, wide, length);
}

// The whole load short of the file system: marker search, decoding, parsing and indexing.
void BM_LoadLanguageText(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  LanguageFile store;
  bool unused;
  if (FindMarkerInBlock(reinterpret_cast<const uint8_t*>(bytes.data()), kMarkerBlockBytes, unused) != 0) {
    state.SkipWithError("no marker");
    return;
  }
  for (auto _ : state) {
    bool wide = false;
    uint32_t first = uint32_t(std::min<size_t>(bytes.size(), kMarkerBlockBytes));
    int32_t marker = FindMarkerInBlock(reinterpret_cast<const uint8_t*>(bytes.data()), first, wide);
    uint32_t length;
    WChar* text = ReadAndDecode(bytes, size_t(marker), wide, length);
    store.LoadText(text, length);
    std::free(text);
    benchmark::DoNotOptimize(store.Entries.Count);
  }
  state.counters["entries"] = double(store.Entries.Count);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The parts of the load, to see where its time goes.
void BM_DecodeOnly(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  for (auto _ : state) {
    uint32_t length;
    WChar* text = ReadAndDecode(bytes, 0, false, length);
    benchmark::DoNotOptimize(text[0]);
    std::free(text);
  }
}

void BM_ParseOnly(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  uint32_t length;
  WChar* text = ReadAndDecode(bytes, 0, false, length);
  LanguageFile store;
  for (auto _ : state) {
    store.LoadText(text, length);
    benchmark::DoNotOptimize(store.Entries.Count);
  }
  std::free(text);
}

void BM_CountLines(benchmark::State& state) {
  const std::string& bytes = FileBytes();
  for (auto _ : state) {
    size_t lines = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
      ++lines;
      p = static_cast<const char*>(lf) + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(BM_LoadLanguageText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
