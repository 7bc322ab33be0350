// Copying a file, each test in a scratch folder of its own.
#include <optional>
#include <string>

#include "common/file.h"
#include "common/file_ops.h"
#include "contract/contract_machine.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"
#include "support/text.h"

namespace {
using FileCopyContract = ScratchContract;
}  // namespace

// The steps run in order on one target: a first copy with fail-if-exists set, a refused second
// copy that keeps the old content, then an overwrite with the flag cleared.
TEST_F(FileCopyContract, ACopyTakesTheContentAndNeverOverwritesWhenAskedNotTo) {
  ASSERT_TRUE(WriteWhole(In(u"norvex.ini"), "[General]\r\n"));
  ASSERT_TRUE(platform::CopyFileTo(In(u"norvex.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "[General]\r\n");

  ASSERT_TRUE(WriteWhole(In(u"other.ini"), "other"));
  // With the flag set, an existing target is left untouched and the file-exists code is left as
  // the last error.
  EXPECT_FALSE(platform::CopyFileTo(In(u"other.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorFileExists);
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "[General]\r\n");

  EXPECT_TRUE(platform::CopyFileTo(In(u"other.ini").c_str(), In(u"copy.ini").c_str(), false));
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "other");
}

// A missing source gives file-not-found and creates no target; a missing target folder gives
// path-not-found.
TEST_F(FileCopyContract, CopyingWhatIsNotThere) {
  EXPECT_FALSE(platform::CopyFileTo(In(u"missing.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  EXPECT_FALSE(FileExists(In(u"copy.ini").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"a.ini"), "a"));
  EXPECT_FALSE(platform::CopyFileTo(In(u"a.ini").c_str(), In(u"no folder\\a.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
}
