// How paths and lines reach the batch file, so that cmd.exe reads back the paths meant.
#include <gtest/gtest.h>

#include <string>

#include "common/file_ops.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"
#include "uninstaller/batch_file.h"

namespace {
using BatchFile = FreshProcess;

// Runs MakeBatchPath into a buffer of kBatchPathCapacity and builds the result from that buffer up
// to its terminator, so each case compares the whole written form.
std::u16string BatchPath(const std::u16string& path) {
  WChar out[kBatchPathCapacity];
  MakeBatchPath(path.c_str(), out, kBatchPathCapacity);
  return out;
}

// Opens a new file in binary mode, writes one line through WriteBatchLine, closes it, and returns
// the raw bytes the simulator holds for it. An empty result stands both for a failed open, which
// EXPECT_NE also reports, and for a file with nothing in it.
std::string WrittenBytes(const WChar* line) {
  const WChar* name = u"C:\\users\\root\\Temp\\line.bat";
  std::FILE* f = OpenStream(name, u"wb");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  WriteBatchLine(f, line);
  CloseStream(f);
  return sim::FileContent(name).value_or("");
}
}  // namespace

// The folders are made first because a short name is only given to a path that exists. Each
// percent sign is doubled so cmd does not read it as a variable: 100% becomes 100%%. A component
// holding a character outside the console page, such as Ж, is replaced by its short name _~1,
// while the umlaut stays.
TEST_F(BatchFile, PathsAreWrittenSoThatCmdReadsThemBack) {
  for (const char16_t* folder : {u"C:\\Apps\\Plain", u"C:\\Apps\\100%", u"C:\\Apps\\%PATH%\\N\u00F6rvex",
                                 u"C:\\Apps\\\u0416\\Norvex", u"C:\\Apps\\\u0416\\100%"})
    sim::MakeFolder(folder);
  struct Case {
    const char16_t* path;
    const char16_t* written;
  } cases[] = {
      {u"C:\\Apps\\Plain", u"C:\\Apps\\Plain"},
      {u"C:\\Apps\\100%", u"C:\\Apps\\100%%"},
      {u"C:\\Apps\\%PATH%\\N\u00F6rvex", u"C:\\Apps\\%%PATH%%\\N\u00F6rvex"},  // the page holds the umlaut
      {u"C:\\Apps\\\u0416\\Norvex", u"C:\\Apps\\_~1\\Norvex"},
      {u"C:\\Apps\\\u0416\\100%", u"C:\\Apps\\_~1\\100%%"},
      {u"C:\\Apps\\\u0416\\missing.exe", u"C:\\Apps\\\u0416\\missing.exe"},  // no short form of what is not there
  };
  for (const auto& c : cases) EXPECT_EQ(BatchPath(c.path), c.written) << Utf8(c.path);
}

// With the short name cleared, the long path is kept. Writing the line then turns Ж into one '?'
// byte.
TEST_F(BatchFile, WithoutShortNamesTheLongFormIsAllThereIs) {
  sim::MakeFolder(u"C:\\Apps\\\u0416");
  sim::SetShortName(u"C:\\Apps\\\u0416", u"");
  EXPECT_EQ(BatchPath(u"C:\\Apps\\\u0416"), u"C:\\Apps\\\u0416");
  EXPECT_EQ(WrittenBytes(u"rd \"C:\\Apps\\\u0416\"\r\n"), "rd \"C:\\Apps\\?\"\r\n");
}

TEST_F(BatchFile, APathOfPercentSignsDoublesWhole) {
  // "C:\" is three characters, and kPathCapacity - 4 percent signs follow. That gives
  // kPathCapacity - 1 characters, the longest path that fits with its terminator. Doubling gives 3
  // + 2 * (kPathCapacity - 4), so the size check shows no percent sign was lost.
  std::u16string path = u"C:\\" + std::u16string(kPathCapacity - 4, u'%');
  std::u16string written = BatchPath(path);
  EXPECT_EQ(written.size(), 3 + 2 * (kPathCapacity - 4));
  EXPECT_EQ(written.back(), u'%');
}

TEST_F(BatchFile, LinesAreWrittenInTheConsolePageWithoutTerminator) {
  // ö and Ü each become one byte of the console page, 0x94 and 0x9A. The bytes end with the line's
  // own \r\n and carry no terminating zero. An empty line writes nothing.
  EXPECT_EQ(WrittenBytes(u"del \"C:\\N\u00F6rvex\\\u00DC.exe\"\r\n"), "del \"C:\\N\x94rvex\\\x9A.exe\"\r\n");
  EXPECT_EQ(WrittenBytes(u""), "");
}

TEST_F(BatchFile, ALineThatCannotBeConvertedIsLeftOut) {
  // When the conversion call fails, the whole line is left out rather than written in part, so the
  // file stays empty.
  sim::FailCall("WideCharToMultiByte", win::kErrorInvalidParameter);
  EXPECT_EQ(WrittenBytes(u":done\r\n"), "");
}
