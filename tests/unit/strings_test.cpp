/*
 * Tests the fixed-capacity text helpers: copying and appending into buffers, 64-bit numbers to and
 * from text, ASCII and full upper-casing, ANSI code page conversion, and case-insensitive
 * comparison when CompareStringW fails. Each test runs in the FreshProcess fixture, so a change to
 * the simulated machine, such as the ANSI code page, or a fault injected with FailCall, does not
 * carry into the next test. Buffers are prefilled with '#' so a test can see exactly which units a
 * call wrote.
 */
#include "common/strings.h"

#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "support/fresh_process.h"
#include "support/text.h"

using Strings = FreshProcess;

// Capacity counts units including the terminator. Capacity 0 returns nullptr; otherwise the result
// points at the terminator written. With capacity 1 that is dest itself, and "abcdefgh" into 6
// keeps 5 units and returns dest + 5.
TEST_F(Strings, CopyTextCutsAndTerminates) {
  WChar dest[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  EXPECT_EQ(CopyText(dest, u"abc", 0), nullptr);
  EXPECT_EQ(dest[0], u'#');  // capacity 0 writes nothing
  EXPECT_EQ(CopyText(dest, u"abc", 1), dest);
  EXPECT_EQ(dest[0], 0);  // capacity 1 writes just the terminator
  EXPECT_EQ(dest[1], u'#');
  EXPECT_EQ(CopyText(dest, u"abcdefgh", 6), dest + 5);
  EXPECT_EQ(Text(dest), u"abcde");
}

// Appending fills up to capacity minus one units: "abc" plus "defgh" in 6 gives "abcde", and a
// further append changes nothing.
TEST_F(Strings, AppendTextKeepsAFullBufferUnchanged) {
  WChar dest[6] = u"abc";
  AppendText(dest, u"defgh", 6);
  EXPECT_EQ(Text(dest), u"abcde");
  AppendText(dest, u"x", 6);
  EXPECT_EQ(Text(dest), u"abcde");
  WChar unterminated[3] = {u'a', u'b', u'c'};
  AppendText(unterminated, u"x", 3);  // no terminator within the capacity: left alone
  EXPECT_EQ(unterminated[2], u'c');
}

// When room is short, the sign is kept and the high-order digits are dropped. 123456 into capacity
// 4 leaves room for three digits, "456". -123 into 3 gives "-3", and -5 into 2 has room only for
// the sign and the terminator.
TEST_F(Strings, Int64ToTextKeepsTheLowOrderDigits) {
  struct Case {
    int64_t value;
    size_t capacity;
    const char16_t* text;
  } cases[] = {
      {123456, 4, u"456"},
      {-5, 2, u"-"},
      {-5, 1, u""},  // no room for a sign and a terminator
      {0, 2, u"0"},
      {0, 1, u""},
      {-123, 10, u"-123"},
      {-123, 3, u"-3"},
      {INT64_MAX, 31, u"9223372036854775807"},
      {INT64_MIN, 31, u"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    WChar dest[32];
    std::fill(std::begin(dest), std::end(dest), u'#');
    Int64ToText(c.value, dest, c.capacity);
    EXPECT_EQ(Text(dest), c.text) << c.value << " into " << c.capacity;
    // The unit at dest[capacity] must still be '#', proving no write went past the capacity.
    EXPECT_EQ(dest[c.capacity], u'#') << "wrote past the capacity";
  }
}

// Only an optional '-' followed by digits is read, stopping at the first other unit, so "+5" and "
// 5" give 0 and "-12ab" gives -12. 18446744073709551617 is 2^64 + 1, which wraps to 1.
TEST_F(Strings, TextToInt64) {
  struct Case {
    const char16_t* text;
    int64_t value;
  } cases[] = {
      {u"-12ab", -12}, {u"+5", 0}, {u"", 0}, {u" 5", 0}, {u"42", 42}, {u"-0", 0},
      {u"9223372036854775807", INT64_MAX},
      {u"18446744073709551617", 1},  // wraps modulo 2^64
      {u"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt64(c.text), c.value) << Utf8(c.text);
}

// ToUpperAscii changes only a to z, ToUpperChar also maps ä to Ä, and IsDecimalDigit accepts only
// ASCII digits.
TEST_F(Strings, UpperCase) {
  EXPECT_EQ(ToUpperAscii(u'a'), u'A');
  EXPECT_EQ(ToUpperAscii(u'\u00E4'), u'\u00E4');
  EXPECT_EQ(ToUpperChar(u'\u00E4'), u'\u00C4');
  EXPECT_TRUE(IsDecimalDigit(u'0'));
  EXPECT_FALSE(IsDecimalDigit(u'\u0661'));  // an Arabic-Indic digit is not one
}

TEST_F(Strings, AnsiConversionUsesTheSystemCodePage) {
  char narrow[8];
  WChar wide[8];
  ASSERT_TRUE(WideToAnsi(u"\u0416", narrow, 8));
  EXPECT_STREQ(narrow, "?");  // Zhe is not in Windows-1252
  // Switching the simulated ANSI code page to 1251 lets Zhe convert and convert back.
  sim::machine().ansiCodePage = 1251;
  ASSERT_TRUE(WideToAnsi(u"\u0416", narrow, 8));
  EXPECT_STREQ(narrow, "\xC6");
  ASSERT_TRUE(AnsiToWide("\xC6", wide, 8));
  EXPECT_EQ(Text(wide), u"\u0416");
}

// Capacity 0 fails without writing, while capacity 1 with "abc" fails but still writes a
// terminator, and an empty text fits in 1. "abc" into two narrow units fails and leaves the
// terminated prefix "a".
TEST_F(Strings, AnsiConversionWithTinyCapacities) {
  WChar wide[2] = {u'#', u'#'};
  EXPECT_FALSE(AnsiToWide("abc", wide, 0));
  EXPECT_EQ(wide[0], u'#');
  EXPECT_FALSE(AnsiToWide("abc", wide, 1));
  EXPECT_EQ(wide[0], 0);
  EXPECT_TRUE(AnsiToWide("", wide, 1));
  char narrow[2] = {'#', '#'};
  EXPECT_FALSE(WideToAnsi(u"abc", narrow, 0));
  EXPECT_EQ(narrow[0], '#');
  EXPECT_FALSE(WideToAnsi(u"abc", narrow, 2));
  EXPECT_STREQ(narrow, "a");
}

// CompareStringW fails only on arguments it rejects; a failed comparison then goes by the code
// units with ASCII letters folded, and never passes for a difference that is not there.
TEST_F(Strings, ComparisonsHoldWhenTheSystemCompareFails) {
  struct Case {
    const char16_t *a, *b;
    size_t n;  // 0: the whole texts
    int sign;
  } cases[] = {{u"uninstall.exe", u"UNINSTALL.EXE", 0, 0}, {u"Uninstall.lst", u"uninstall.lst", 0, 0},
               {u"a", u"b", 0, -1},  {u"b", u"a", 0, 1}, {u"ab", u"a", 0, 1}, {u"", u"", 0, 0},
               {u"setupx", u"SETUP", 5, 0}, {u"setu", u"setup", 5, -1}, {u"noex", u"noexplorer", 4, 0}};
  // The comparisons promise only the sign of their result, so it is reduced to -1, 0 or 1.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    // The fault covers just the next CompareStringW, so the first comparison takes the fallback
    // and the second the working call. That is why the count at the end expects two calls per
    // case. With n set, only the first n units count: "setupx" against "SETUP" over 5 is equal,
    // and the shorter "setu" sorts first.
    sim::FailCall("CompareStringW", 87);
    const int failed = c.n ? CompareNoCaseN(c.a, c.b, c.n) : CompareNoCase(c.a, c.b);
    const int working = c.n ? CompareNoCaseN(c.a, c.b, c.n) : CompareNoCase(c.a, c.b);
    EXPECT_EQ(sign(failed), c.sign) << Utf8(c.a) << " " << Utf8(c.b);
    EXPECT_EQ(sign(working), c.sign) << Utf8(c.a) << " " << Utf8(c.b);
  }
  EXPECT_EQ(sim::CountCalls("CompareStringW"), 2 * std::size(cases));
}
