#include "common/utf8.h"

#include <gtest/gtest.h>

#include "support/text.h"

TEST(Utf8ToWide, Decoding) {
  struct Case {
    const char* bytes;
    size_t capacity;
    std::u16string text;
    bool ok;
  } cases[] = {
      {"abc", 8, u"abc", true},
      {"\xC3\xA4\xE2\x82\xAC", 8, u"\u00E4\u20AC", true},
      {"\xF0\x9F\x98\x80", 8, u"\xD83D\xDE00", true},
      {"\x80", 8, u"", false},                  // a lone continuation byte
      {"a\xC3", 8, u"a", false},                // cut sequence (the terminator is no continuation)
      {"a\xC3(b", 8, u"a", false},              // bad continuation byte
      {"\xF8\x88\x80\x80\x80", 8, u"", false},  // five-byte lead
      {"\xF0\x9F\x98\x80", 2, u"", true},       // no room for the pair: stop, still true
      {"ab\xF0\x9F\x98\x80", 4, u"ab", true},
      {"abc", 3, u"ab", true},
      {"\xF7\xBF\xBF\xBF" "x", 8, u"x", false},  // above U+10FFFF: skipped, decoding goes on
      {"\xC0\xAF", 8, u"/", true},               // overlong forms decode arithmetically
      {"\xED\xA0\x80", 8, u"\xD800", true},      // so do encoded surrogates
      {"", 1, u"", true},
  };
  for (const auto& c : cases) {
    WChar out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(Utf8ToWide(c.bytes, out, c.capacity), c.ok) << c.bytes;
    EXPECT_EQ(Text(out), c.text) << c.bytes;
  }
  WChar untouched = u'#';
  EXPECT_TRUE(Utf8ToWide("abc", &untouched, 0));
  EXPECT_EQ(untouched, u'#');
}

TEST(IsValidUtf8, LeadAndContinuationBytes) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA4", true},
      {"\x80", false},
      {"\xC3", false},
      {"\xC3(", false},
      {"\xFC\x80\x80\x80\x80\x80", true},  // six-byte forms pass
      {"\xFE\x80\x80\x80\x80\x80\x80", false},
      {"\xFF", false},
      {"\xED\xA0\x80", true},
      {std::string("a\0b", 3), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.valid)
        << c.bytes;
}
