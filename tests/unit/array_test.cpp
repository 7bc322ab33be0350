/*
 * Checks the growable Array and StringList and the error handler's fixed answers, each on a fresh
 * process. Limits that end the run are tested inside sim::RunToEnd, or by expecting
 * sim::ProcessEnded, because the failure ends the simulated process.
 */
#include "common/array.h"

#include <gtest/gtest.h>

#include "common/string_list.h"
#include "support/fresh_process.h"
#include "support/text.h"

using Arrays = FreshProcess;

TEST_F(Arrays, GrowthRule) {
  struct Case {
    uint32_t capacityBefore, add, capacityAfter;
  } cases[] = {{0, 1, 32}, {0, 5000, 5000}, {100, 101, 157}, {32, 1, 32}};
  for (const auto& c : cases) {
    Array<uint8_t> a;
    if (c.capacityBefore) {
      a.AddItems(c.capacityBefore);
      ASSERT_EQ(a.Capacity, c.capacityBefore);
      a.Count = c.capacityBefore;
    }
    // The count is emptied but the storage kept, so AddItems grows from the existing capacity.
    a.Count = 0;
    a.AddItems(c.add);
    EXPECT_EQ(a.Count, c.add);
    EXPECT_EQ(a.Capacity, c.capacityAfter) << c.capacityBefore << " + " << c.add;
  }
}

TEST_F(Arrays, ResizeNeverShrinksTheStorage) {
  Array<WChar> a(10);
  a[9] = u'z';
  WChar* data = a.Data;
  a.Resize(3);
  EXPECT_EQ(a.Count, 3u);
  // Resize(3) keeps the block that Array(10) allocated at capacity 32.
  EXPECT_EQ(a.Capacity, 32u);
  EXPECT_EQ(a.Data, data);
  a.Resize(100);
  EXPECT_EQ(a.Count, 100u);
  EXPECT_GE(a.Capacity, 100u);
  a.Release();
  EXPECT_EQ(a.Data, nullptr);
  EXPECT_EQ(a.Capacity, 0u);
}

TEST_F(Arrays, PassingTheCeilingEndsTheRunWithCode8) {
  Array<uint8_t> a;
  a.MaxCount = 10;
  a.AddItems(10);
  // The run ends with code 8 after a text message naming the ceiling and an out-of-memory message;
  // the count stays 10.
  EXPECT_EQ(sim::RunToEnd([&] {
              a.AddItems(1);
              return 0;
            }),
            8u);
  ASSERT_EQ(SentMessages().size(), 2u);
  EXPECT_EQ(SentMessages()[0].code, kMessageText);
  EXPECT_EQ(SentMessages()[0].args[0], u"Maximum allowed array size (10) is exceeded");
  EXPECT_EQ(SentMessages()[1].code, kMessageOutOfMemory);
  EXPECT_EQ(a.Count, 10u);
}

TEST_F(Arrays, ACountBeyond32BitsIsOutOfMemory) {
  Array<uint8_t> a(16);
  EXPECT_THROW(a.AddItems(UINT32_MAX), sim::ProcessEnded);
  Array<uint64_t> huge;
  // UINT32_MAX items of 8 bytes each are more than the simulated heap can give.
  EXPECT_THROW(huge.AddItems(UINT32_MAX), sim::ProcessEnded);  // more bytes than the heap can give
}

TEST_F(Arrays, StringListKeepsStringsInOrder) {
  StringList list;
  list.AddString(u"first");
  // A null string is stored as "", so the count is still 3.
  list.AddString(nullptr);
  list.AddString(u"third");
  EXPECT_EQ(list.StringCount, 3u);
  const WChar* s = nullptr;
  ASSERT_TRUE(list.GetString(&s));
  EXPECT_EQ(Text(s), u"first");
  ASSERT_TRUE(list.GetString(&s));
  EXPECT_EQ(Text(s), u"");
  // A null out-pointer still consumes the third string.
  ASSERT_TRUE(list.GetString(nullptr));
  EXPECT_FALSE(list.GetString(&s));
  EXPECT_EQ(s, nullptr);
  EXPECT_FALSE(list.GetString(&s));
  list.Reset();
  EXPECT_EQ(list.StringCount, 0u);
  EXPECT_EQ(list.Chars.Capacity, 0u);
  EXPECT_FALSE(list.GetString(&s));
}

TEST_F(Arrays, ErrorHandlerAnswers) {
  ReadErrorAnswer answer;
  ErrorHandler::ReadError(u"f", answer);
  EXPECT_TRUE(answer.quit);
  EXPECT_FALSE(answer.retry);
  EXPECT_FALSE(ErrorHandler::AskRetryWrite(u"f"));
  ErrorHandler::CloseError(u"a.txt");
  ErrorHandler::SeekError(u"b.txt");
  ErrorHandler::FileTooLarge(u"c.txt");
  ASSERT_EQ(SentMessages().size(), 3u);
  EXPECT_EQ(SentMessages()[0].code, kMessageCloseError);
  EXPECT_EQ(SentMessages()[1].args[0], u"b.txt");
  EXPECT_EQ(SentMessages()[2].code, kMessageFileTooLarge);
  EXPECT_THROW(ErrorHandler::Exit(3), sim::ProcessEnded);
}
