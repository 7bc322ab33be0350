// The text reader: the input is a text file of unstated encoding. Its lines must come out the same
// whether read from the file or decoded from its bytes in memory, and each must be a proper line.
#include <cstring>
#include <vector>

#include "common/string_list.h"
#include "common/text_reader.h"
#include "fuzz_support.h"
#include "platform/sim/sim_files.h"

namespace {
constexpr char16_t kTextPath[] = u"C:\\users\\root\\Temp\\input.txt";

std::vector<std::u16string> Lines(StringList& list) {
  std::vector<std::u16string> lines;
  const WChar* line;
  while (list.GetString(&line)) lines.emplace_back(line);
  FUZZ_CHECK(lines.size() == list.StringCount);
  return lines;
}

bool IsBlankOrBreak(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    // Read on the exact input, so that a read past its end is caught.
    const TextEncoding encoding = DetectTextEncoding(data, size);
    FUZZ_CHECK(encoding == TextEncoding::Ansi || encoding == TextEncoding::Utf8 ||
               encoding == TextEncoding::Utf16);

    sim::MakeFile(kTextPath, Bytes(data, size));
    StringList fromFile;
    FUZZ_CHECK(ReadTextFile(kTextPath, fromFile));
    FUZZ_CHECK(sim::OpenFileHandles() == 0);

    Array<uint8_t> bytes{uint32_t(size)};
    if (size) std::memcpy(bytes.Data, data, size);
    StringList fromBytes;
    AddTextLines(bytes, fromBytes);

    const std::vector<std::u16string> lines = Lines(fromFile);
    FUZZ_CHECK(lines == Lines(fromBytes));
    for (const std::u16string& line : lines) {
      FUZZ_CHECK(!line.empty());
      FUZZ_CHECK(line.find_first_of(u"\r\n") == std::u16string::npos);
      FUZZ_CHECK(!IsBlankOrBreak(line.back()));
    }
  });
  return 0;
}
