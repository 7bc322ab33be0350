/*
 * Tests the steps behind loading a language file. FindLanguageMarker scans a file in overlapping
 * blocks for the messages marker, in 8-bit or UTF-16LE form, and reports its byte offset.
 * AllocateLanguageBuffer and DecodeLanguageBytes turn raw bytes into a wide string, and
 * ReadLanguageText seeks to the marker, reads a bounded amount and decodes it. MemoryFile records
 * each read size and each seek, so the tests can check how much was read and from where. Decoded
 * text is freed by the caller with std::free.
 */
#include "lang/language_file_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/language_file.h"
#include "platform/sim/sim.h"
#include "support/fresh_process.h"
#include "support/memory_file.h"
#include "support/text.h"

namespace {
// Widens ASCII into UTF-16LE bytes by putting a zero byte after each character.
std::string Wide(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out;
}

// The result of one search. A position of -1 means no marker was found.
struct Found {
  int64_t position;
  bool wide;
};

// position and wide are only meaningful when FindLanguageMarker returns true, so a failure maps to
// {-1, false}.
Found Search(const std::string& bytes) {
  MemoryFile file(bytes);
  int64_t position = -1;
  bool wide = false;
  if (!FindLanguageMarker(file, position, wide)) return {-1, false};
  return {position, wide};
}

// Copies the raw bytes into a buffer allocated for the encoding and decodes that many bytes. It
// then checks the returned length against the string's real length and frees the decoded text.
std::u16string Decoded(const std::string& bytes, bool wide) {
  LanguageBuffer buffer;
  EXPECT_TRUE(AllocateLanguageBuffer(wide, buffer));
  EXPECT_LE(bytes.size(), buffer.Capacity);
  std::memcpy(buffer.Bytes, bytes.data(), bytes.size());
  uint32_t length = 0;
  WChar* text = DecodeLanguageBytes(buffer, uint32_t(bytes.size()), wide, length);
  std::u16string result(text);
  EXPECT_EQ(result.size(), length);
  std::free(text);
  return result;
}
}  // namespace

using LanguageFileReader = FreshProcess;

TEST_F(LanguageFileReader, MarkerForms) {
  const std::string tail(40, '\n');
  // position is the byte offset of the marker's first asterisk, and letter case must match. In the
  // wide form any offset counts, even an odd one. Traced: "abc***messages**..." has 19 bytes, so
  // offsets up to 3 are tested; the 18-byte form stops at 2. A 32-byte wide buffer tests offset 0,
  // and 31 bytes test none.
  struct Case {
    std::string bytes;
    int64_t position;
    bool wide;
  } cases[] = {
      {"***messages***" + tail, 0, false},
      {"***messages**" + tail, 0, false},               // the twelfth character is not compared
      {"junk\xEF\xBB\xBF***messages***" + tail, 7, false},
      {"**messages***" + tail, -1, false},
      {"***Messages***" + tail, -1, false},
      {"***messages*" + tail, -1, false},
      {"\xFF\xFE" + Wide("***messages***") + tail, 2, true},
      {"x" + Wide("***messages***") + tail, 1, true},    // any byte offset
      {"***messages***", -1, false},                     // a block of under 16 bytes is not searched
      {"***messages*****", 0, false},
      {"abc***messages**...", 3, false},                 // the last offset tested is n - 16
      {"abc***messages**..", -1, false},
      {Wide("***messages**") + "......", 0, true},       // n - 32 for the UTF-16 form
      {Wide("***messages**") + ".....", -1, false},
  };
  for (const auto& c : cases) {
    Found f = Search(c.bytes);
    EXPECT_EQ(f.position, c.position) << c.bytes;
    if (c.position >= 0) {
      EXPECT_EQ(f.wide, c.wide) << c.bytes;
    }
  }
}

TEST_F(LanguageFileReader, MarkersAcrossBlockBordersAreFound) {
  // Every offset around the border of the first two blocks, in both forms.
  for (int64_t at = 8120; at < 8200; ++at) {
    for (bool wide : {false, true}) {
      std::string bytes(size_t(at), '.');
      bytes += wide ? Wide("***messages***") : "***messages***";
      bytes += std::string(64, '\n');
      Found f = Search(bytes);
      EXPECT_EQ(f.position, at) << "offset " << at << (wide ? " UTF-16" : " 8-bit");
      EXPECT_EQ(f.wide, wide) << "offset " << at;
    }
  }
}

// The same 256-block limit as in the load test, checked here on the scan alone, with at most 256
// reads.
TEST_F(LanguageFileReader, TheSearchEndsAfter256Blocks) {
  const int64_t step = kMarkerBlockBytes - kMarkerBlockOverlap;
  const int64_t lastTested = 255 * step + kMarkerBlockBytes - 16;
  for (int64_t at : {lastTested, lastTested + 1}) {
    std::string bytes(size_t(at), '.');
    bytes += "***messages***" + std::string(kMarkerBlockBytes, '\n');
    MemoryFile file(bytes);
    int64_t position = -1;
    bool wide;
    bool found = FindLanguageMarker(file, position, wide);
    EXPECT_EQ(found, at == lastTested) << at;
    if (found) {
      EXPECT_EQ(position, at);
    }
    EXPECT_LE(file.reads.size(), 256u);
  }
}

// A read that returns less than a full block ends the search. So 9000 bytes take two reads, and an
// empty file takes one.
TEST_F(LanguageFileReader, AShortBlockEndsTheSearch) {
  MemoryFile file(std::string(9000, '.'));
  int64_t position;
  bool wide;
  EXPECT_FALSE(FindLanguageMarker(file, position, wide));
  EXPECT_EQ(file.reads.size(), 2u);
  MemoryFile empty("");
  EXPECT_FALSE(FindLanguageMarker(empty, position, wide));
  EXPECT_EQ(empty.reads.size(), 1u);
}

TEST_F(LanguageFileReader, Decoding) {
  EXPECT_EQ(Decoded("a\xE4\x80\r\n", false), u"a\u00E4\u20AC\r\n");  // the ANSI code page
  EXPECT_EQ(Decoded("\xC3\xA4", false), u"\u00C3\u00A4");              // UTF-8 is not recognised
  EXPECT_EQ(Decoded(Wide("ab") + "c", true), u"ab");                    // an odd byte is no unit
  EXPECT_EQ(Decoded("", false), u"");
  // The same kind of high byte decodes to a different character under code page 1251, so decoding
  // follows the machine's code page.
  sim::machine().ansiCodePage = 1251;
  EXPECT_EQ(Decoded("\xC4", false), u"\u0414");
  EXPECT_EQ(Decoded(std::string(20000, 'a'), false), std::u16string(20000, u'a'));  // several chunks
  sim::machine().ansiCodePage = 936;  // not single-byte: read into a buffer of its own
  EXPECT_EQ(Decoded("a\r\n", false), u"a\r\n");
}

TEST_F(LanguageFileReader, AtMost2MiBAreReadAnd1MiCharactersParsed) {
  // Bytes past 2 MiB are never read; characters past 1 Mi are never parsed.
  const uint32_t kChars = kLanguageTextChars;
  struct Case {
    bool wide;
    unsigned codePage;
  } cases[] = {{false, 1252}, {false, 936}, {true, 1252}};
  for (const auto& [wide, codePage] : cases) {
    sim::machine().ansiCodePage = codePage;
    std::string line = "LAST x\n";
    std::string head = "***messages***\n";
    // head plus filler plus line makes exactly kChars characters, so LAST is the final parsed line
    // and AFTER lies past it. The trailing z bytes push the file beyond kLanguageReadBytes.
    std::string filler(kChars - head.size() - line.size() - 1, ';');
    filler += '\n';
    std::string text = head + filler + line + "AFTER y\n";
    std::string bytes = wide ? Wide(text) : text;
    bytes += std::string(kLanguageReadBytes, 'z');
    MemoryFile file(bytes);
    uint32_t length = 0;
    WChar* decoded = ReadLanguageText(file, 0, wide, length);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Text(decoded).size(), kChars);
    EXPECT_EQ(length, kChars);
    // In a single-byte code page the bytes past what the text keeps are not read at all; in a
    // double-byte one they may be characters of the text.
    ASSERT_EQ(file.reads.size(), 1u);
    EXPECT_EQ(file.reads[0], wide || codePage == 936 ? kLanguageReadBytes : kChars) << codePage;
    LanguageFile store;
    // LoadText parses the decoded characters. The entry past the limit is therefore absent.
    store.LoadText(decoded, length);
    std::free(decoded);
    WChar out[8];
    EXPECT_TRUE(store.GetText("s:LAST", out, 8)) << wide;
    EXPECT_FALSE(store.GetText("s:AFTER", out, 8)) << wide;
  }
}

TEST_F(LanguageFileReader, ReadingStartsAtTheMarker) {
  std::string bytes = "\xFF\xFE" + Wide("***messages***\r\nIDS_A a");
  MemoryFile file(bytes);
  uint32_t length = 0;
  // Starting at offset 2 skips the byte-order mark, so the text begins with the marker, and the
  // last seek goes to that offset.
  WChar* text = ReadLanguageText(file, 2, true, length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(text).substr(0, 14), u"***messages***");
  std::free(text);
  ASSERT_FALSE(file.seeks.empty());
  EXPECT_EQ(file.seeks.back(), 2);
}
