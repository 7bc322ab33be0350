#include "common/text_reader.h"

#include <bit>
#include <cstring>

#include "common/strings.h"
#include "common/text_scan.h"
#include "common/utf8.h"

namespace {
constexpr uint32_t kReadPiece = 4096;

bool StartsWith(const uint8_t* bytes, size_t size, std::initializer_list<uint8_t> mark) {
  if (size < mark.size()) return false;
  size_t i = 0;
  for (uint8_t b : mark)
    if (bytes[i++] != b) return false;
  return true;
}

// Some high byte of a code unit below 0x20 (line ends aside): Latin text in UTF-16 has zeros
// there, while 8-bit text that merely starts like a mark rarely has control bytes.
bool HighBytesLookLikeUtf16(const uint8_t* bytes, size_t size, size_t first) {
  for (size_t i = first; i < size; i += 2)
    if (bytes[i] < 0x20 && bytes[i] != 0x0D && bytes[i] != 0x0A) return true;
  return false;
}

// Decoded where the bytes lie, so that a file of megabytes is neither moved nor copied: the mark's
// unit becomes a line break, which every reader of the lines skips, and big-endian units are
// swapped in place. The bytes' block becomes the text's; false when there is no room for the
// terminator (a file read always leaves some).
bool Utf16ToText(Array<uint8_t>& bytes, bool bigEndian, Array<WChar>& text) {
  const uint32_t units = bytes.Count / 2;  // an odd last byte is dropped
  if (!bytes.Reserve((units + 1) * 2)) return false;
  uint8_t* b = bytes.Data;
  if (bigEndian || std::endian::native != std::endian::little) {
    for (uint32_t i = 1; i < units; ++i) {
      const uint8_t first = b[2 * i], second = b[2 * i + 1];
      const WChar c = bigEndian ? WChar(first << 8 | second) : WChar(second << 8 | first);
      std::memcpy(b + 2 * i, &c, sizeof c);
    }
  }
  const WChar lineBreak = u'\n', end = 0;
  std::memcpy(b, &lineBreak, sizeof lineBreak);
  std::memcpy(b + 2 * units, &end, sizeof end);
  text.Release();
  text.Data = reinterpret_cast<WChar*>(b);
  text.Count = units + 1;
  text.Capacity = bytes.Capacity / 2;
  bytes.Data = nullptr;
  bytes.Count = bytes.Capacity = 0;
  return true;
}

// Appends the terminator the 8-bit conversions need and sizes the text to the byte count.
bool PrepareSingleBytes(Array<uint8_t>& bytes, Array<WChar>& text) {
  if (!bytes.Grow(1)) return false;
  bytes[bytes.Count - 1] = 0;
  return text.TryResize(bytes.Count);
}

bool IsLineBreak(WChar c) { return c == u'\r' || c == u'\n'; }

// Splits the text in place at CR, LF and NUL; a NUL ends the text.
void SplitLines(Array<WChar>& text, StringList& list) {
  WChar* p = text.Data;
  std::u16string_view line;
  while (NextTextLine(p, text.Data + text.Count, line)) list.AddString(line.data());
}
}  // namespace

TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t size) {
  if (size > 3 && StartsWith(bytes, size, {0xEF, 0xBB, 0xBF}) && IsValidUtf8(bytes + 3, size - 3))
    return TextEncoding::Utf8;
  if (size >= 3 && StartsWith(bytes, size, {0xFF, 0xFE}) && HighBytesLookLikeUtf16(bytes, size, 3))
    return TextEncoding::Utf16;
  if (size >= 3 && StartsWith(bytes, size, {0xFE, 0xFF}) && HighBytesLookLikeUtf16(bytes, size, 2))
    return TextEncoding::Utf16;
  return TextEncoding::Ansi;
}

bool NextTextLine(WChar*& p, const WChar* end, std::u16string_view& line) {
  size_t markAt;
  return NextTextLine(p, end, line, u'\r', markAt);  // CR ends a line before it can be a mark
}

bool NextTextLine(WChar*& p, const WChar* end, std::u16string_view& line, WChar mark, size_t& markAt) {
  while (p < end && *p) {
    WChar* start = p;
    const WChar* marked = nullptr;
    // Tabs and the other control characters below CR stop the fast scan too; the line goes on. So
    // does the mark, until it is found.
    while ((p = const_cast<WChar*>(FindUnitAtMostOr(p, end, u'\r', marked ? u'\r' : mark))) < end && *p &&
           !IsLineBreak(*p)) {
      if (!marked && *p == mark) marked = p;
      ++p;
    }
    WChar* stop = p;
    if (p < end && *p) {
      *p++ = 0;
      while (p < end && IsLineBreak(*p)) ++p;
    }
    while (stop > start && IsBlank(stop[-1])) *--stop = 0;
    if (stop > start) {
      line = {start, size_t(stop - start)};
      markAt = marked ? size_t(marked - start) : line.size();  // a mark is no blank: never cut off
      return true;
    }
  }
  return false;
}

namespace {
// The whole file's bytes as a terminated text; false when memory ran out.
bool DecodeText(Array<uint8_t>& bytes, Array<WChar>& text) {
  const uint32_t size = bytes.Count;
  const bool bigEndian = StartsWith(bytes.Data, size, {0xFE, 0xFF});
  switch (DetectTextEncoding(bytes.Data, size)) {
    case TextEncoding::Utf16:
      return Utf16ToText(bytes, bigEndian, text);
    case TextEncoding::Utf8:
      if (!PrepareSingleBytes(bytes, text)) return false;
      // Whatever decoded before a bad sequence is kept.
      Utf8ToWide(reinterpret_cast<const char*>(bytes.Data + 3), text.Data, text.Count);
      break;
    case TextEncoding::Ansi:
      // A mark that led nowhere is converted with the rest.
      if (!PrepareSingleBytes(bytes, text)) return false;
      AnsiToWide(reinterpret_cast<const char*>(bytes.Data), text.Data, text.Count);
      break;
  }
  return true;
}

// False when memory ran out; nothing was added then.
bool AddDecodedLines(Array<WChar>& text, StringList& list) {
  // The lines never take more room than the text: room for them at once, rather than a move of
  // all stored so far at every growth step.
  uint32_t stored = list.Chars.Count;
  if (!list.Chars.TryResize(stored + text.Count)) return false;
  list.Chars.Resize(stored);
  SplitLines(text, list);
  return true;
}

bool AddTextLinesChecked(Array<uint8_t>& bytes, StringList& list) {
  Array<WChar> text;
  return DecodeText(bytes, text) && AddDecodedLines(text, list);
}

bool ReadBytes(File& file, Array<uint8_t>& bytes) {
  if (!bytes.Grow(kReadPiece)) return false;
  uint32_t total = 0;
  for (;;) {
    uint32_t read = file.Read(bytes.Data + total, kReadPiece);
    if (read == 0) break;
    if (read > kReadPiece) read = kReadPiece;  // no more than was asked for can be in the buffer
    total += read;
    // Doubling: a file of megabytes is not copied again at every quarter it grows. Without the
    // memory for that, the bytes grow as any array does.
    if (bytes.Capacity - bytes.Count < read) (void)bytes.Reserve(bytes.Capacity * 2);
    if (!bytes.Grow(read)) return false;  // kReadPiece free bytes follow the data again
  }
  bytes.Resize(total);
  return true;
}

bool ReadTextLinesChecked(File& file, StringList& list) {
  Array<uint8_t> bytes;
  return ReadBytes(file, bytes) && AddTextLinesChecked(bytes, list);
}
}  // namespace

void AddTextLines(Array<uint8_t>& bytes, StringList& list) {
  if (!AddTextLinesChecked(bytes, list)) ErrorHandler::MemoryError();
}

void ReadTextLines(File& file, StringList& list) {
  if (!ReadTextLinesChecked(file, list)) ErrorHandler::MemoryError();
}

TextRead TryReadTextFile(const WChar* name, StringList& list) {
  Array<WChar> text;
  TextRead read = TryReadText(name, text);
  return read == TextRead::Read && !AddDecodedLines(text, list) ? TextRead::OutOfMemory : read;
}

TextRead TryReadText(const WChar* name, Array<WChar>& text) {
  WChar path[kPathCapacity];
  CopyText(path, name, kPathCapacity);
  File file;
  if (!file.Open(path, 0)) return TextRead::NotOpened;
  Array<uint8_t> bytes;
  if (!ReadBytes(file, bytes) || !DecodeText(bytes, text)) {
    text.Release();
    return TextRead::OutOfMemory;
  }
  return TextRead::Read;
}

bool ReadTextFile(const WChar* name, StringList& list) {
  TextRead read = TryReadTextFile(name, list);
  if (read == TextRead::OutOfMemory) ErrorHandler::MemoryError();
  return read == TextRead::Read;
}
