/*
 * Tests turning text files into lines: encoding detection from byte-order marks, decoding into a
 * StringList, the in-place splitter NextTextLine, reading in 4096-byte pieces, and the outcomes
 * for read errors, missing files and locked files. The helpers turn a byte string into an Array
 * and drain a StringList into a vector, so each case compares plain vectors. MemoryFile records
 * the size each read asks for and can fail after a set number of reads, while the sim file
 * system's counted ReadFile calls check the same piecewise reading through ReadTextFile.
 */
#include "common/text_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/memory_file.h"
#include "support/text.h"

namespace {
// GetString hands out the next string until it returns false, and each one is copied.
std::vector<std::u16string> Lines(StringList& list) {
  std::vector<std::u16string> lines;
  const WChar* s;
  while (list.GetString(&s)) lines.emplace_back(s);
  return lines;
}

std::vector<std::u16string> LinesOf(const std::string& bytes) {
  Array<uint8_t> data(uint32_t(bytes.size()));
  // The copy is skipped for empty input, where there is nothing to copy.
  if (!bytes.empty()) std::memcpy(data.Data, bytes.data(), bytes.size());
  StringList list;
  AddTextLines(data, list);
  return Lines(list);
}

TextEncoding Detect(const std::string& bytes) {
  return DetectTextEncoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

using L = std::vector<std::u16string>;
}  // namespace

using TextReader = FreshProcess;

// ANSI is the default. UTF-8 needs the mark, at least one byte after it and well-formed bytes. A
// UTF-16 mark needs at least one unit whose high byte is below 0x20 other than CR or LF, so
// CJK-only text stays ANSI.
TEST_F(TextReader, EncodingDetection) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"", TextEncoding::Ansi},
      {"plain", TextEncoding::Ansi},
      {"\xC3\xA4 without a mark", TextEncoding::Ansi},
      {"\xEF\xBB\xBF", TextEncoding::Ansi},            // a mark needs something after it
      {"\xEF\xBB\xBFx", TextEncoding::Utf8},
      {"\xEF\xBB\xBF\xC3(", TextEncoding::Ansi},       // malformed after the mark
      {"\xFF\xFE", TextEncoding::Ansi},
      {std::string("\xFF\xFEx\0", 4), TextEncoding::Utf16},
      {std::string("\xFF\xFEx\0y", 5), TextEncoding::Utf16},
      {"\xFF\xFE\x2D\x4E\x87\x65", TextEncoding::Ansi},  // CJK only: no high byte below 0x20
      {"\xFF\xFE\x41\x0D\x41\x0A", TextEncoding::Ansi},  // CR and LF are no evidence
      {std::string("\xFE\xFF\0x", 4), TextEncoding::Utf16},
      {"\xFE\xFF\x4E\x2D", TextEncoding::Ansi},
      {std::string("a\0b\0", 4), TextEncoding::Ansi},   // no UTF-16 without a mark
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes), c.encoding) << c.bytes;
}

// CR, LF and CRLF each end a line. Lines that are blank or only whitespace are dropped, and
// trailing blanks are trimmed while leading ones stay. A NUL ends the text. Text not taken as
// UTF-8 or UTF-16 is decoded with the ANSI code page, mark bytes included, so E4 80 gives ä and €.
TEST_F(TextReader, Lines) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    L lines;
  } cases[] = {
      {"", {}},
      {"\xEF\xBB\xBF", {u"\u00EF\u00BB\u00BF"}},  // read as ANSI, mark included
      {"\xEF\xBB\xBF" "a\xC3\xA4\r\nb", {u"a\u00E4", u"b"}},
      {"\xEF\xBB\xBF" "a\xC3(", {u"\u00EF\u00BB\u00BF" u"a\u00C3("}},
      {"\xFF\xFE" "a\0b\0\r\0\n\0c\0"s, {u"ab", u"c"}},
      {"\xFE\xFF\0a\0b\0\n\0c"s, {u"ab", u"c"}},
      {"\xFF\xFE" "a\0b"s, {u"a"}},                           // the odd last byte is dropped
      {"\xFF\xFE\x2D\x4E\x87\x65", {u"\u00FF\u00FE-N\u2021e"}},
      {"\xFF\xFE" "a\0\0\0b\0"s, {u"a"}},                     // a NUL ends the text
      {"a\0b\nc"s, {u"a"}},
      {"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {"\r\n\r\n\n  a \t\r\n\r\r\n", {u"  a"}},
      {"   \n\t\n  x  ", {u"  x"}},                          // blank lines go, leading blanks stay
      {"last line without an end", {u"last line without an end"}},
      {"\xE4\x80", {u"\u00E4\u20AC"}},
      // Tabs and other control characters inside a line, at every place of a group of units.
      {"a\tb\x01" "c\x0B\x0C" "d\r\n\tx\t\x0Ey\t \nz", {u"a\tb\x01" u"c\x0B\x0C" u"d", u"\tx\t\x0Ey", u"z"}},
      {"abcdefghij\x01klmnopq\r\n", {u"abcdefghij\x01klmnopq"}},
      {"abc\0def"s, {u"abc"}},
      {"abcdefg\0hij"s, {u"abcdefg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
  // The same bytes decode differently once the code page is 1251.
  sim::machine().ansiCodePage = 1251;
  EXPECT_EQ(LinesOf("\xC4\xE0"), (L{u"\u0414\u0430"}));
}

// The lines split where the text was decoded are those ReadTextFile gives, whatever the text.
TEST_F(TextReader, LinesInPlaceAreTheLinesOfReadTextFile) {
  // The fixed seed makes the 200 random texts, of up to 299 bytes each, the same on every run, and
  // every third round is rewritten as UTF-16LE with its mark.
  std::mt19937 random(3);
  const char alphabet[] = "ab \t\r\n\x01\x0B\x0D\xE4=";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    size_t length = random() % 300;
    // Subtracting 1 leaves out the array's own terminating NUL, so no NUL is ever drawn.
    for (size_t i = 0; i < length; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
    if (round % 3 == 0) {  // the same characters in UTF-16LE
      std::string wide = "\xFF\xFE";
      // Each byte followed by a zero byte forms one little-endian unit.
      for (char c : bytes) wide += {c, '\0'};
      bytes = wide;
    }
    sim::MakeFile(u"C:\\lines.txt", bytes);
    StringList list;
    ASSERT_TRUE(ReadTextFile(u"C:\\lines.txt", list));
    Array<WChar> text;
    ASSERT_EQ(TryReadText(u"C:\\lines.txt", text), TextRead::Read);
    L inPlace;
    WChar* p = text.Data;
    std::u16string_view line;
    while (NextTextLine(p, text.Data + text.Count, line)) {
      // NextTextLine writes a terminator after each line inside the buffer itself.
      ASSERT_EQ(line.data()[line.size()], 0);  // terminated where it lies
      inPlace.emplace_back(line);
    }
    EXPECT_EQ(inPlace, Lines(list)) << round;
    // The same lines with their first "=" found in the same scan.
    ASSERT_EQ(TryReadText(u"C:\\lines.txt", text), TextRead::Read);
    p = text.Data;
    size_t at = 0, equals;
    while (NextTextLine(p, text.Data + text.Count, line, u'=', equals)) {
      ASSERT_LT(at, inPlace.size());
      EXPECT_EQ(line, inPlace[at]) << round;
      // A line without '=' must report its length, which min with npos gives.
      EXPECT_EQ(equals, std::min(line.find(u'='), line.size())) << round << ": " << Utf8(line);
      ++at;
    }
    EXPECT_EQ(at, inPlace.size()) << round;
  }
  Array<WChar> text;
  // A file that cannot be opened is reported as NotOpened.
  EXPECT_EQ(TryReadText(u"C:\\missing.txt", text), TextRead::NotOpened);
}

TEST_F(TextReader, ReadsInPiecesUntilNothingComes) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  // The text must span more than three 4096-byte pieces.
  ASSERT_GT(text.size(), 3 * 4096u);
  MemoryFile file(text);
  StringList list;
  ReadTextLines(file, list);
  auto lines = Lines(list);
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines[1999], u"line 1999");
  // Every read asks for 4096 bytes. The count is the full pieces, one partial piece and a final
  // read returning 0, which ends reading.
  EXPECT_EQ(file.reads, std::vector<uint32_t>(text.size() / 4096 + 2, 4096));
}

TEST_F(TextReader, AReadErrorEndsReadingWithWhatCame) {
  // The first 4096-byte read holds 4092 ';', a newline and "fir"; failAfter = 1 makes the second
  // read fail, so "fir" is kept as the last line and the rest is lost.
  std::string text = std::string(4092, ';') + "\nfirst\nsecond\n" + std::string(5000, 'x');
  MemoryFile file(text);
  file.failAfter = 1;
  StringList list;
  list.AddString(u"kept");
  ReadTextLines(file, list);
  auto lines = Lines(list);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"kept");  // the list is appended to
  EXPECT_EQ(lines[1].size(), 4092u);
  EXPECT_EQ(lines[2], u"fir");
}

TEST_F(TextReader, ReadTextFileReadsTheWholeFile) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  sim::MakeFile(u"C:\\data\\list.txt", text);
  StringList list;
  list.AddString(u"before");
  EXPECT_TRUE(ReadTextFile(u"C:\\data\\list.txt", list));
  auto lines = Lines(list);
  // The 3000 file lines follow the "before" already in the list.
  ASSERT_EQ(lines.size(), 3001u);
  EXPECT_EQ(lines[0], u"before");
  EXPECT_EQ(lines[3000], u"line 2999");
  EXPECT_EQ(sim::CountCalls("ReadFile"), text.size() / 4096 + 2);  // the last one gives 0
  // The file handle is closed once reading ends.
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}

TEST_F(TextReader, ReadTextFileOutcomes) {
  sim::MakeFile(u"C:\\data\\empty.txt", "");
  StringList list;
  // An empty file reads successfully with no lines, a missing one fails, and neither sends a
  // message.
  EXPECT_TRUE(ReadTextFile(u"C:\\data\\empty.txt", list));
  EXPECT_EQ(list.StringCount, 0u);
  EXPECT_FALSE(ReadTextFile(u"C:\\data\\missing.txt", list));
  EXPECT_EQ(list.StringCount, 0u);
  EXPECT_TRUE(SentMessages().empty());

  // Reading shares only reading: a file another program writes cannot be opened.
  sim::MakeFile(u"C:\\data\\busy.txt", "x");
  sim::OpenElsewhere(u"C:\\data\\busy.txt", win::kGenericWrite, win::kFileShareRead | win::kFileShareWrite);
  EXPECT_FALSE(ReadTextFile(u"C:\\data\\busy.txt", list));
}

TEST_F(TextReader, ReadTextFileKeepsWhatCameBeforeAReadError) {
  sim::MakeFile(u"C:\\data\\list.txt", std::string(4092, ';') + "\nfirst\nsecond\n" + std::string(5000, 'x'));
  // The injected fault lets the first ReadFile through and fails later ones, so the result is
  // still true with the lines read before the error.
  sim::FailCall("ReadFile", win::kErrorAccessDenied, 1, -1);
  StringList list;
  EXPECT_TRUE(ReadTextFile(u"C:\\data\\list.txt", list));
  auto lines = Lines(list);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], u"fir");
}
