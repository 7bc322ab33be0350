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
class FileCopyContract : public Contract {
 protected:
  void SetUp() override {
    Contract::SetUp();
    scratch_.emplace();
  }
  void TearDown() override { scratch_.reset(); }
  std::u16string In(std::u16string_view name) const { return *scratch_ / name; }

 private:
  std::optional<ScratchFolder> scratch_;
};

bool WriteWhole(const std::u16string& path, std::string_view content) {
  File f;
  return f.Create(path.c_str(), 0) && f.Write(content.data(), uint32_t(content.size())) && f.Close();
}

std::string ReadWhole(const std::u16string& path) {
  File f;
  if (!f.Open(path.c_str(), 0)) return "<missing>";
  std::string all;
  char piece[256];
  while (uint32_t n = f.Read(piece, sizeof(piece))) all.append(piece, n);
  return all;
}
}  // namespace

TEST_F(FileCopyContract, ACopyTakesTheContentAndNeverOverwritesWhenAskedNotTo) {
  ASSERT_TRUE(WriteWhole(In(u"norvex.ini"), "[General]\r\n"));
  ASSERT_TRUE(platform::CopyFileTo(In(u"norvex.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "[General]\r\n");

  ASSERT_TRUE(WriteWhole(In(u"other.ini"), "other"));
  EXPECT_FALSE(platform::CopyFileTo(In(u"other.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorFileExists);
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "[General]\r\n");

  EXPECT_TRUE(platform::CopyFileTo(In(u"other.ini").c_str(), In(u"copy.ini").c_str(), false));
  EXPECT_EQ(ReadWhole(In(u"copy.ini")), "other");
}

TEST_F(FileCopyContract, CopyingWhatIsNotThere) {
  EXPECT_FALSE(platform::CopyFileTo(In(u"missing.ini").c_str(), In(u"copy.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
  EXPECT_FALSE(FileExists(In(u"copy.ini").c_str()));
  ASSERT_TRUE(WriteWhole(In(u"a.ini"), "a"));
  EXPECT_FALSE(platform::CopyFileTo(In(u"a.ini").c_str(), In(u"no folder\\a.ini").c_str(), true));
  EXPECT_EQ(platform::LastError(), win::kErrorPathNotFound);
}
