#include "common/text_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// Against a plain scan, over texts where the units looked for stand at every place of a group of
// four, beside units with the top bit set (which must not pass for small ones).
TEST(TextScan, FindsWhatAPlainScanFinds) {
  std::mt19937 random(17);
  const char16_t alphabet[] = {u'a', u'=', u'\t', u'\r', u'\n', 0, u'\x0E', u'\x8000', u'\xFF3D', u'\xFFFF', u'\x0D0D'};
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) text += random() % 3 ? u'x' : alphabet[random() % std::size(alphabet)];
    const WChar* begin = text.data();
    const WChar* end = begin + text.size();
    for (WChar c : {u'=', u'\r', u'\xFFFF', u'\0'}) {
      const WChar* plain = begin;
      while (plain < end && *plain != c) ++plain;
      ASSERT_EQ(FindUnit(begin, end, c), plain) << round;
    }
    for (WChar limit : {u'\r', u'\0', u'\x7F'}) {
      const WChar* plain = begin;
      while (plain < end && *plain > limit) ++plain;
      ASSERT_EQ(FindUnitAtMostOr(begin, end, limit, limit), plain) << round;
      for (WChar c : {u'=', u'\xFFFF', u'\0'}) {
        const WChar* either = begin;
        while (either < end && *either > limit && *either != c) ++either;
        ASSERT_EQ(FindUnitAtMostOr(begin, end, limit, c), either) << round;
      }
    }
  }
}
