/*
 * Tests the printf-style formatters. PrintFormatted writes into a wide buffer and returns the
 * character count, or -1 when the output is cut. FormatString and FormatTranslated return the
 * buffer itself, and FormatNarrow is the 8-bit form taking a va_list. The cases cover flags,
 * widths, precision, 64-bit sizes, narrow and wide strings, null strings, unknown conversions and
 * truncation.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include "support/text.h"

TEST(Format, Conversions) {
  WChar out[128];
  struct Case {
    std::u16string got, want;
  };
  // Formats into the shared 128-unit buffer and copies the result out, so each case keeps its own
  // string even though out is reused.
  auto f = [&](const WChar* format, auto... args) {
    PrintFormatted(out, 128, format, args...);
    return std::u16string(out);
  };
  // Per these cases, %S and %hs both take narrow strings, and a null string prints (null). %.0d of
  // zero prints nothing, and * reads a width or precision from the arguments.
  Case cases[] = {
      {f(u"%s=%d", u"key", -42), u"key=-42"},
      {f(u"%u", 4294967295u), u"4294967295"},
      {f(u"%5d|%-5d|%05d", 42, 42, -42), u"   42|42   |-0042"},
      {f(u"%x %X %#x %08X", 255u, 255u, 255u, 0xBEEFu), u"ff FF 0xff 0000BEEF"},
      {f(u"%I64d %lld %I64u", int64_t(-1), (long long)(1) << 40, uint64_t(18446744073709551615u)),
       u"-1 1099511627776 18446744073709551615"},
      {f(u"%.3s|%5s|%-5s|", u"abcdef", u"ab", u"ab"), u"abc|   ab|ab   |"},
      {f(u"%hs %S", "narrow", "too"), u"narrow too"},
      {f(u"%c%c", int(u'\u00E4'), int(u'x')), u"\u00E4x"},
      {f(u"100%% %s", static_cast<const WChar*>(nullptr)), u"100% (null)"},
      {f(u"%*d|%.*s", 4, 7, 2, u"xyz"), u"   7|xy"},
      {f(u"%+d % d %.0d|", 5, 5, 0), u"+5  5 |"},
      {f(u"%o %#o", 8u, 8u), u"10 010"},
      {f(u"%q %"), u"%q %"},  // unknown conversions are copied, nothing is read
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, OverflowCutsAndReportsMinusOne) {
  WChar out[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  // A capacity of 6 fits five digits plus the terminator. Six digits do not fit, so the call
  // returns -1 yet leaves the first five written and terminated.
  EXPECT_EQ(PrintFormatted(out, 6, u"%d", 12345), 5);
  EXPECT_EQ(PrintFormatted(out, 6, u"%d", 123456), -1);
  EXPECT_EQ(Text(out), u"12345");
  // A zero capacity is reported as an overflow.
  EXPECT_EQ(PrintFormatted(out, 0, u"x"), -1);
  EXPECT_EQ(Text(FormatString(out, 4, u"%s", u"abcdef")), u"abc");
}

TEST(Format, NarrowTwin) {
  char out[8];
  // The lambda is variadic so that FormatNarrow can be handed a real va_list.
  auto f = [&](size_t n, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = FormatNarrow(out, n, format, args);
    va_end(args);
    return r;
  };
  EXPECT_EQ(f(8, "$%s:", "DLG"), 5);
  EXPECT_STREQ(out, "$DLG:");
  EXPECT_EQ(f(4, "%s", "abcdef"), -1);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(f(8, "%c%-3d|", 'x', 7), 5);
  EXPECT_STREQ(out, "x7  |");
  EXPECT_EQ(f(8, "\xE9%ls", u"ab"), 3);  // bytes of the code page pass as they are
  EXPECT_STREQ(out, "\xE9" "ab");
}

TEST(Format, TranslatedTextsReadOnlyTheArgumentsGiven) {
  WChar out[64];
  EXPECT_EQ(Text(FormatTranslated(out, 64, u"File %s is open", {u"C:\\a.txt"})),
            u"File C:\\a.txt is open");
  // A translation with more conversions than arguments cannot read past them.
  EXPECT_EQ(Text(FormatTranslated(out, 64, u"%s %s %d %n 50%%", {u"x"})), u"x  %d %n 50%");
  // A capacity of 5 keeps four characters and the terminator.
  EXPECT_EQ(Text(FormatTranslated(out, 5, u"%s!", {u"abcdef"})), u"abcd");
}
