// The text reader: the input is a text file of unstated encoding. Its encoding and its lines must
// be those that a plain model of the reader finds, whether read from the file or decoded from its
// bytes in memory.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/text_reader.h"
#include "fuzz_support.h"
#include "platform/code_page.h"
#include "platform/sim/sim_files.h"

namespace {
constexpr char16_t kTextPath[] = u"C:\\users\\root\\Temp\\input.txt";

// Collects the lines by calling GetString until it returns false; their number must then equal
// StringCount.
std::vector<std::u16string> Lines(StringList& list) {
  std::vector<std::u16string> lines;
  const WChar* line;
  while (list.GetString(&line)) lines.emplace_back(line);
  FUZZ_CHECK(lines.size() == list.StringCount);
  return lines;
}

// ---- The model, read straight from the reader's description.

bool StartsWith(const uint8_t* data, size_t size, std::initializer_list<uint8_t> mark) {
  return size >= mark.size() && std::equal(mark.begin(), mark.end(), data);
}

// A lead byte's run of leading one bits gives the sequence length. No ones means a single byte;
// one (a lone continuation byte) or more than six fails; n ones need n-1 bytes of the form
// 10xxxxxx. For E2 82 with length 2, three ones ask for two more bytes where one remains, so it
// fails.
bool ModelValidUtf8(const uint8_t* b, size_t length) {
  for (size_t i = 0; i < length;) {
    int ones = 0;
    while (ones < 8 && (b[i] & (0x80 >> ones))) ++ones;
    if (ones == 1 || ones > 6) return false;
    const size_t more = ones == 0 ? 0 : size_t(ones - 1);
    // Here i is below length, so the subtraction cannot wrap.
    if (length - i - 1 < more) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((b[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// UTF-8 needs the three-byte mark, at least one byte after it and a valid rest, so a file of just
// EF BB BF is Ansi. A UTF-16 mark counts only if some code unit's high byte is below 0x20 and is
// not CR or LF: FF FE 41 00 is UTF-16, FF FE 41 20 is Ansi.
TextEncoding ModelEncoding(const uint8_t* b, size_t size) {
  if (size > 3 && StartsWith(b, size, {0xEF, 0xBB, 0xBF}) && ModelValidUtf8(b + 3, size - 3))
    return TextEncoding::Utf8;
  size_t first = 0;
  // Little-endian units keep their high byte at odd offsets, from 3; big-endian units keep it at
  // even offsets, from 2.
  if (size >= 3 && StartsWith(b, size, {0xFF, 0xFE})) first = 3;
  if (size >= 3 && StartsWith(b, size, {0xFE, 0xFF})) first = 2;
  for (size_t i = first; first != 0 && i < size; i += 2)
    if (b[i] < 0x20 && b[i] != 0x0D && b[i] != 0x0A) return TextEncoding::Utf16;
  return TextEncoding::Ansi;
}

// Decoding stops at a NUL byte or at the first bad sequence, keeping what came before.
std::u16string ModelUtf8(const uint8_t* b, size_t size) {
  std::u16string out;
  for (size_t i = 0; i < size && b[i] != 0;) {
    const uint8_t lead = b[i++];
    uint32_t cp;
    int more;
    if (lead < 0x80) cp = lead, more = 0;
    else if ((lead & 0xE0) == 0xC0) cp = lead & 0x1F, more = 1;
    else if ((lead & 0xF0) == 0xE0) cp = lead & 0x0F, more = 2;
    else if ((lead & 0xF8) == 0xF0) cp = lead & 0x07, more = 3;
    else return out;
    for (int k = 0; k < more; ++k) {
      if (i >= size || (b[i] & 0xC0) != 0x80) return out;
      cp = cp << 6 | (b[i++] & 0x3F);
    }
    // Beyond 0xFFFF a code point becomes a surrogate pair: U+1F600 gives D83D DE00. One above
    // 0x10FFFF is dropped without ending the decoding.
    if (cp <= 0xFFFF) {
      out += char16_t(cp);
    } else if (cp <= 0x10FFFF) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

std::u16string ModelAnsi(const uint8_t* b, size_t size) {
  // Built once, from the platform's conversion of all 256 byte values.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = char(i);
    platform::AnsiToWideCount(bytes, 256, t.data(), 256);
    return t;
  }();
  std::u16string out;
  for (size_t i = 0; i < size && b[i] != 0; ++i) out += table[b[i]];
  return out;
}

std::vector<std::u16string> ModelLines(const uint8_t* b, size_t size) {
  std::u16string text;
  switch (ModelEncoding(b, size)) {
    case TextEncoding::Utf8: text = ModelUtf8(b + 3, size - 3); break;
    case TextEncoding::Ansi: text = ModelAnsi(b, size); break;
    case TextEncoding::Utf16: {
      // The mark decides the byte order; its two bytes are skipped and an odd last byte is
      // dropped.
      const bool bigEndian = b[0] == 0xFE;
      for (size_t i = 2; i + 1 < size; i += 2)
        text += bigEndian ? char16_t(b[i] << 8 | b[i + 1]) : char16_t(b[i + 1] << 8 | b[i]);
      break;
    }
  }
  // A NUL code unit ends the text in every encoding.
  text.resize(std::min(text.size(), text.find(u'\0')));
  std::vector<std::u16string> lines;
  size_t start = 0;
  // CR and LF each end a line, so CRLF leaves an empty line between that is dropped like any line
  // that is blank after trimming: "a \r\nb" gives "a" and "b". An empty text gives no lines.
  while (start <= text.size()) {
    size_t end = std::min(text.size(), text.find_first_of(u"\r\n", start));
    std::u16string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    // Read on the exact input, so that a read past its end is caught.
    const TextEncoding encoding = DetectTextEncoding(data, size);
    FUZZ_CHECK(encoding == ModelEncoding(data, size));

    sim::MakeFile(kTextPath, Bytes(data, size));
    StringList fromFile;
    // Reading must succeed whatever the bytes are.
    FUZZ_CHECK(ReadTextFile(kTextPath, fromFile));
    FUZZ_CHECK(sim::OpenFileHandles() == 0);

    Array<uint8_t> bytes{uint32_t(size)};
    if (size) std::memcpy(bytes.Data, data, size);
    StringList fromBytes;
    AddTextLines(bytes, fromBytes);

    // The file and the in-memory copy must decode to the same lines, and to the model's.
    const std::vector<std::u16string> lines = Lines(fromFile);
    FUZZ_CHECK(lines == Lines(fromBytes));
    FUZZ_CHECK(lines == ModelLines(data, size));
  });
  return 0;
}
