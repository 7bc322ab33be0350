/*
 * Checks FindFile and FindSingle against the simulated file system. Each test starts from a fresh
 * process whose SetUp makes a folder holding two files and one subfolder. A search is driven by
 * setting a mask and then calling Next until it returns false. The tests cover which names come
 * out and in what form, which failure codes count as errors, when search handles close, and how
 * one record's size, flags and times are filled.
 */
#include "common/find_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
class Search : public FreshProcess {
 protected:
  // The base setup runs first, so the simulated machine is fresh before the files are made. b.txt
  // gets five bytes of content and A.dat gets none.
  void SetUp() override {
    FreshProcess::SetUp();
    sim::MakeFile(u"C:\\dir\\b.txt", "12345");
    sim::MakeFile(u"C:\\dir\\A.dat");
    sim::MakeFolder(u"C:\\dir\\sub");
  }
};

// Collects every Name that Next yields until it returns false. One FindData is reused, so each
// name is copied into the vector before the next call overwrites the record.
std::vector<std::u16string> Names(FindFile& find) {
  std::vector<std::u16string> names;
  FindData data;
  while (find.Next(data)) names.emplace_back(data.Name);
  return names;
}
}  // namespace

TEST_F(Search, NamesFollowTheMaskWithoutDots) {
  // A name comes back as the mask's folder part exactly as written, forward slashes included,
  // joined to the name as stored. So the upper-case *.TXT mask still matches b.txt and yields
  // C:/dir/b.txt. An empty mask and a missing folder both give nothing.
  struct Case {
    const char16_t* mask;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"C:\\dir\\*", {u"C:\\dir\\A.dat", u"C:\\dir\\b.txt", u"C:\\dir\\sub"}},
      {u"C:/dir/*.TXT", {u"C:/dir/b.txt"}},
      {u"C:\\dir\\sub\\*", {}},  // only "." and "..", which never come out
      {u"C:\\dir\\zz*", {}},
      {u"C:\\nope\\*", {}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    FindFile find;
    find.SetMask(c.mask);
    EXPECT_EQ(Names(find), c.names) << Utf8(c.mask);
  }
  // With the current folder set, a mask without a folder part returns bare names. A drive-relative
  // mask keeps its C: prefix instead of being expanded to the full folder.
  sim::SetCurrentFolder(u"C:\\dir");
  FindFile relative;
  relative.SetMask(u"*.dat");
  EXPECT_EQ(Names(relative), std::vector<std::u16string>{u"A.dat"});
  relative.SetMask(u"C:b*");  // a drive-relative mask keeps its drive
  EXPECT_EQ(Names(relative), std::vector<std::u16string>{u"C:b.txt"});
}

// Next on a FindFile whose mask was never set returns false and clears an Error left over from
// before. It makes no system call.
TEST_F(Search, AnEmptyMaskEndsTheSearchWithoutACall) {
  FindFile find;
  FindData data;
  data.Error = true;
  EXPECT_FALSE(find.Next(data));
  EXPECT_FALSE(data.Error);
  EXPECT_TRUE(sim::CallLog().empty());
}

// Not-found and no-more-files end a search quietly with Error false. Access denied from either
// call sets Error.
TEST_F(Search, OnlyUnexpectedFailuresAreErrors) {
  struct Case {
    const char* call;
    uint32_t error;
    bool isError;
  } cases[] = {
      {"FindFirstFileW", win::kErrorFileNotFound, false},
      {"FindFirstFileW", win::kErrorPathNotFound, false},
      {"FindFirstFileW", win::kErrorNoMoreFiles, false},
      {"FindFirstFileW", win::kErrorAccessDenied, true},
      {"FindNextFileW", win::kErrorNoMoreFiles, false},
      {"FindNextFileW", win::kErrorAccessDenied, true},
  };
  for (const auto& c : cases) {
    // sim::Reset below clears this armed failure together with the files, so only b.txt is made
    // again. That one entry is enough for FindFirstFileW to succeed before FindNextFileW is
    // reached.
    sim::FailCall(c.call, c.error, 0, -1);
    FindFile find;
    find.SetMask(u"C:\\dir\\*");
    FindData data;
    while (find.Next(data)) {
    }
    EXPECT_EQ(data.Error, c.isError) << c.call << " " << c.error;
    sim::Reset();
    sim::MakeFile(u"C:\\dir\\b.txt");
  }
}

TEST_F(Search, SearchHandlesAreClosed) {
  {
    FindFile find;
    find.SetMask(u"C:\\dir\\*");
    FindData data;
    // After the first entry the search handle stays open for the following Next calls.
    ASSERT_TRUE(find.Next(data));
    EXPECT_EQ(sim::OpenSearchHandles(), 1u);
    find.SetMask(u"C:\\dir\\sub\\*");  // a new search closes the one still open
    EXPECT_EQ(sim::OpenSearchHandles(), 0u);
    // The subfolder holds only . and .., so this search ends at once.
    EXPECT_FALSE(find.Next(data));
    find.SetMask(u"C:\\dir\\*");
    ASSERT_TRUE(find.Next(data));
  }
  EXPECT_EQ(sim::OpenSearchHandles(), 0u);  // and so does destruction
  FindData data;
  // FindSingle opens and closes its own search and leaves no handle behind.
  EXPECT_TRUE(FindSingle(u"C:\\dir\\b.txt", data));
  EXPECT_EQ(sim::OpenSearchHandles(), 0u);
}

// All three times of the new file equal kTime. The record gives them multiplied by 100, turning
// 100-nanosecond units into nanoseconds, while RawTimes keeps the value split into its low and
// high 32-bit halves.
TEST_F(Search, TheRecordDescribesTheEntry) {
  constexpr uint64_t kTime = 0x01D9ABCD12345678;
  sim::SetFileTimeNow(kTime);
  sim::MakeFile(u"C:\\dir\\new.bin", std::string(70000, 'x'));
  sim::MakeFolder(u"C:\\dir\\link", win::kFileAttributeReparsePoint);
  FindData data;
  // The lookup ignores letter case. The returned Name keeps the folder part as asked and the file
  // name as stored.
  ASSERT_TRUE(FindSingle(u"C:\\DIR\\NEW.BIN", data));
  EXPECT_EQ(Text(data.Name), u"C:\\DIR\\new.bin");
  EXPECT_EQ(data.Size, 70000u);
  EXPECT_FALSE(data.IsDir);
  EXPECT_FALSE(data.IsReparsePoint);
  EXPECT_EQ(data.ModTime, kTime * 100);
  EXPECT_EQ(data.CreateTime, kTime * 100);
  EXPECT_EQ(data.AccessTime, kTime * 100);
  EXPECT_EQ(data.RawTimes.Write.low, uint32_t(kTime));
  EXPECT_EQ(data.RawTimes.Write.high, uint32_t(kTime >> 32));
  // A folder marked as a reparse point reports both flags and a zero size.
  ASSERT_TRUE(FindSingle(u"C:\\dir\\link", data));
  EXPECT_TRUE(data.IsDir);
  EXPECT_TRUE(data.IsReparsePoint);
  EXPECT_EQ(data.Size, 0u);
}

TEST_F(Search, TimesPastWhatNanosecondsHoldStayAtTheTop) {
  // Multiplying this time by 100 does not fit in 64 bits, so the converted time must saturate at
  // UINT64_MAX rather than wrap around.
  sim::SetFileTimeNow(0x7FFFFFFFFFFFFFFF);
  sim::MakeFile(u"C:\\dir\\future.txt");
  FindData data;
  ASSERT_TRUE(FindSingle(u"C:\\dir\\future.txt", data));
  EXPECT_EQ(data.ModTime, UINT64_MAX);
}

TEST_F(Search, FindSingleTakesNoWildcards) {
  FindData data;
  EXPECT_FALSE(FindSingle(u"C:\\dir\\*.txt", data));
  EXPECT_FALSE(FindSingle(u"\\\\?\\C:\\dir\\b.tx?", data));
  EXPECT_TRUE(sim::CallLog().empty());
  // A missing file gives a plain false with Error clear.
  EXPECT_FALSE(FindSingle(u"C:\\dir\\missing", data));
  EXPECT_FALSE(data.Error);
  EXPECT_EQ(sim::CountCalls("FindFirstFileW"), 1u);  // the long form would name the same file
  // Only the trailing dot sets off the second, long-form attempt. The expected count of 3 includes
  // the 1 call already made above.
  EXPECT_FALSE(FindSingle(u"C:\\dir\\missing.", data));
  EXPECT_EQ(sim::CountCalls("FindFirstFileW"), 3u);  // plainly, then in long form
}
