// Code pages and case rules, as the real API and the simulation must both give them.
#include <cstring>

#include "common/strings.h"
#include "contract/contract_machine.h"
#include "support/text.h"
#include "platform/code_page.h"
#include "platform/last_error.h"
#include "platform/locale.h"
#include "platform/win_constants.h"

using TextContract = Contract;

TEST_F(TextContract, AnsiCodePageIs1252) { EXPECT_EQ(platform::AnsiCodePage(), 1252u); }

TEST_F(TextContract, AnsiBytesBecomeTheirWindows1252Characters) {
  const char bytes[] = "A\x80\x81\xE4\xFF";
  WChar wide[8];
  // Five characters plus the terminator give 6; 0x81 has no character of its own, so it maps to
  // U+0081.
  EXPECT_EQ(platform::AnsiToWideChars(bytes, wide, 8), 6);
  EXPECT_EQ(std::u16string(wide), u"A\u20AC\u0081\u00E4\u00FF");
}

TEST_F(TextContract, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  char narrow[8];
  // Three bytes plus the terminator give 4; the character outside the code page becomes '?'.
  EXPECT_EQ(platform::WideToAnsiChars(u"\u00E4\u4E2D\u20AC", narrow, 8), 4);
  EXPECT_STREQ(narrow, "\xE4?\x80");
}

TEST_F(TextContract, ConversionIntoATooSmallBufferFailsWithInsufficientBuffer) {
  WChar wide[4] = {u'x', u'x', u'x', u'x'};
  // The raw conversion writes nothing useful into 4 units for "abcdef" and returns 0.
  EXPECT_EQ(platform::AnsiToWideChars("abcdef", wide, 4), 0);
  EXPECT_EQ(platform::LastError(), win::kErrorInsufficientBuffer);
  // The bounded wrapper still leaves a cut, terminated text.
  EXPECT_FALSE(AnsiToWide("abcdef", wide, 4));
  // Three characters and a terminator fill the 4 units.
  EXPECT_EQ(std::u16string(wide), u"abc");
}

TEST_F(TextContract, ConversionWithoutADestinationMeasures) {
  // With no destination and capacity 0, the result is the size needed, terminator included: 3 + 1.
  EXPECT_EQ(platform::AnsiToWideChars("abc", nullptr, 0), 4);
  EXPECT_EQ(platform::WideToAnsiChars(u"abc", nullptr, 0), 4);
}

TEST_F(TextContract, RoundTripChangesOnlyUnrepresentableText) {
  char narrow[32];
  WChar back[32];
  // ü is in the code page, so it survives the round trip.
  ASSERT_TRUE(WideToAnsi(u"C:\\M\u00FCller\\x", narrow, 32));
  ASSERT_TRUE(AnsiToWide(narrow, back, 32));
  EXPECT_EQ(std::u16string(back), u"C:\\M\u00FCller\\x");
  ASSERT_TRUE(WideToAnsi(u"C:\\\u65E5\u672C", narrow, 32));
  ASSERT_TRUE(AnsiToWide(narrow, back, 32));
  // The two characters outside the code page come back as question marks, so the text differs.
  EXPECT_NE(std::u16string(back), u"C:\\\u65E5\u672C");
}

TEST_F(TextContract, UpperCaseOfOneCharacter) {
  struct Case {
    WChar in, out;
  } cases[] = {{u'a', u'A'}, {u'z', u'Z'}, {u'A', u'A'}, {u'1', u'1'}, {u'\u00E4', u'\u00C4'},
               {u'\u00FF', u'\u0178'}, {u'\u0436', u'\u0416'}, {u'\u03B1', u'\u0391'},
               {u'\u00DF', u'\u00DF'}, {u'/', u'/'}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(int(ToUpperChar(c.in)), int(c.out)) << int(c.in);
}

TEST_F(TextContract, ComparisonIgnoresCase) {
  struct Case {
    const WChar *a, *b;
    int sign;
  } cases[] = {
      {u"abc", u"ABC", 0},         {u"setup", u"SETUP", 0}, {u"\u00E4rger", u"\u00C4RGER", 0},
      {u"abc", u"abd", -1},        {u"ABD", u"abc", 1},     {u"ab", u"abc", -1},
      {u"abc", u"ab", 1},          {u"", u"", 0},           {u"", u"a", -1},
      {u"norvex", u"Norvex.ZIP", -1}, {u"Norvex.zip", u"NORVEX.ZIP", 0},
  };
  for (const auto& c : cases) {
    int r = CompareNoCase(c.a, c.b);
    // Only the sign is compared, since the comparison may return any magnitude.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << Utf8(c.a) << " vs " << Utf8(c.b);
  }
}

TEST_F(TextContract, CountedComparisonTakesTheTerminatorOfAShorterText) {
  // The comparison stops after the count, so differences past the third character are ignored.
  EXPECT_EQ(CompareNoCaseN(u"abcd", u"abcx", 3), 0);
  EXPECT_EQ(CompareNoCaseN(u"SETUPX", u"setup", 5), 0);
  // At the fifth unit the shorter text's terminator meets 'p', so they differ.
  EXPECT_NE(CompareNoCaseN(u"setu", u"setup", 5), 0);
  EXPECT_NE(CompareNoCaseN(u"noe", u"noexplorer", 4), 0);
  EXPECT_EQ(CompareNoCaseN(u"NoExit", u"noexplorer", 4), 0);
  EXPECT_NE(CompareNoCaseN(u"", u"msi", 3), 0);
}
