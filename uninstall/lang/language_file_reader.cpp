#include "lang/language_file_reader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "lang/language_file.h"
#include "platform/code_page.h"

namespace {
// Two asterisks, then the first 11 characters of "*messages***": a header of three asterisks,
// "messages" and any number of asterisks from two on matches.
constexpr char kMarker[] = "***messages**";
constexpr uint32_t kMarkerLength = sizeof kMarker - 1;

bool Matches8Bit(const uint8_t* at) { return std::memcmp(at, kMarker, kMarkerLength) == 0; }

bool Matches16Bit(const uint8_t* at) {
  for (uint32_t k = 0; k < kMarkerLength; ++k)
    if (at[2 * k] != uint8_t(kMarker[k]) || at[2 * k + 1] != 0) return false;
  return true;
}
// The ANSI code pages of Windows other than the double-byte ones and UTF-8.
bool IsSingleByteCodePage(unsigned page) { return page == 874 || (page >= 1250 && page <= 1258); }
}  // namespace

int32_t FindMarkerInBlock(const uint8_t* block, uint32_t n, bool& wide) {
  if (n < kMarkerWindow8) return -1;
  const uint32_t last = n - kMarkerWindow8;
  for (uint32_t i = 0; i <= last; ++i) {
    if (block[i] != '*') continue;
    if (Matches8Bit(block + i)) {
      wide = false;
      return int32_t(i);
    }
    if (i + kMarkerWindow16 <= n && Matches16Bit(block + i)) {
      wide = true;
      return int32_t(i);
    }
  }
  return -1;
}

bool FindLanguageMarker(File& file, int64_t& position, bool& wide) {
  uint8_t block[kMarkerBlockBytes];
  int64_t offset = 0;
  for (uint32_t b = 0; b < kMarkerBlockLimit; ++b) {
    file.Seek(offset, SeekOrigin::Begin);
    uint32_t n = file.Read(block, sizeof block);
    int32_t at = FindMarkerInBlock(block, n, wide);
    if (at >= 0) {
      position = offset + at;
      return true;
    }
    // A short block is the end of the file; going on would only read its tail again.
    if (n < sizeof block) return false;
    offset += n - kMarkerBlockOverlap;
  }
  return false;
}

bool AllocateLanguageBuffer(bool wide, LanguageBuffer& buffer) {
  buffer = {};
  if (wide) {
    buffer.Text = static_cast<WChar*>(std::malloc(kLanguageReadBytes + sizeof(WChar)));
    buffer.Bytes = reinterpret_cast<uint8_t*>(buffer.Text);
    buffer.Capacity = kLanguageReadBytes;
    return buffer.Text != nullptr;
  }
  if (IsSingleByteCodePage(platform::AnsiCodePage())) {
    // Each byte is one character, so bytes past the text's limit would be converted only to be
    // cut off. The bytes go to the upper half of the text's block and are converted in place.
    buffer.Text = static_cast<WChar*>(std::malloc((kLanguageTextChars + 1) * sizeof(WChar)));
    buffer.Bytes = reinterpret_cast<uint8_t*>(buffer.Text + 1) + kLanguageTextChars;
    buffer.Capacity = kLanguageTextChars;
    return buffer.Text != nullptr;
  }
  buffer.Bytes = static_cast<uint8_t*>(std::malloc(kLanguageReadBytes));
  buffer.Capacity = kLanguageReadBytes;
  return buffer.Bytes != nullptr;
}

WChar* DecodeLanguageBytes(LanguageBuffer& buffer, uint32_t bytes, bool wide, uint32_t& length) {
  if (bytes > buffer.Capacity) bytes = buffer.Capacity;
  WChar* text = buffer.Text;
  const char* from = reinterpret_cast<const char*>(buffer.Bytes);
  if (wide) {
    static_assert(std::endian::native == std::endian::little, "the file's UTF-16LE is used as read");
    length = bytes / 2;  // an odd last byte is no character
  } else if (text) {
    // A chunk's characters reach no further than its own bytes; the last chunks, whose
    // characters do reach them, are copied away first.
    char chunk[kMarkerBlockBytes];
    for (length = 0; length < bytes;) {
      int n = int(std::min<uint32_t>(bytes - length, sizeof chunk));
      const char* source = from + length;
      if (reinterpret_cast<const char*>(text + length + n) > source)
        source = static_cast<const char*>(std::memcpy(chunk, source, size_t(n)));
      if (platform::AnsiToWideCount(source, n, text + length, n) != n) {
        length = 0;
        break;
      }
      length += uint32_t(n);
    }
  } else {
    text = static_cast<WChar*>(std::malloc((size_t(bytes) + 1) * sizeof(WChar)));
    // One ANSI byte never gives more than one UTF-16 unit, so bytes + 1 units always suffice.
    int converted = text && bytes ? platform::AnsiToWideCount(from, int(bytes), text, int(bytes) + 1) : 0;
    length = converted > 0 ? uint32_t(converted) : 0;
    std::free(buffer.Bytes);
    buffer = {};
    if (!text) return nullptr;
  }
  buffer = {};
  if (length > kLanguageTextChars) length = kLanguageTextChars;
  text[length] = 0;
  return text;
}

WChar* ReadLanguageText(File& file, int64_t position, bool wide, uint32_t& length) {
  LanguageBuffer buffer;
  if (!AllocateLanguageBuffer(wide, buffer)) return nullptr;
  file.Seek(position, SeekOrigin::Begin);
  uint32_t bytes = file.Read(buffer.Bytes, buffer.Capacity);
  return DecodeLanguageBytes(buffer, bytes, wide, length);
}
