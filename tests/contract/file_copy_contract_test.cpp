// Copying a file and the short form of a path, each test in a scratch folder of its own.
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

bool IsEightDotThree(std::u16string_view name) {
  size_t dot = name.find(u'.');
  std::u16string_view base = name.substr(0, dot);
  std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find(u'.') != std::u16string_view::npos) return false;
  for (char16_t c : name)
    if (c >= 0x80 || c == u' ') return false;
  return true;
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

TEST_F(FileCopyContract, TheShortFormOfALongPathLeadsToTheSameFile) {
  std::u16string folder = In(u"Long folder name \u00E9\u0416");
  ASSERT_TRUE(platform::CreateFolder(folder.c_str()));
  std::u16string file = folder + u"\\uninstall helper.chm";
  ASSERT_TRUE(WriteWhole(file, "help"));
  WChar shortPath[kPathCapacity];
  uint32_t length = platform::ShortPathOf(file.c_str(), shortPath, kPathCapacity);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, kPathCapacity);
  std::u16string text(shortPath, length);
  // The components this test made are 8.3 names of ASCII characters now.
  size_t last = text.find_last_of(u'\\');
  size_t before = text.find_last_of(u'\\', last - 1);
  EXPECT_TRUE(IsEightDotThree(std::u16string_view(text).substr(last + 1))) << Utf8(text);
  EXPECT_TRUE(IsEightDotThree(std::u16string_view(text).substr(before + 1, last - before - 1))) << Utf8(text);
  EXPECT_EQ(std::u16string_view(text).substr(text.size() - 4), u".CHM");
  EXPECT_EQ(ReadWhole(text), "help");
  // Too small a buffer: the size needed, with the terminator.
  EXPECT_EQ(platform::ShortPathOf(file.c_str(), shortPath, 4), length + 1);
  EXPECT_EQ(platform::ShortPathOf(In(u"missing.txt").c_str(), shortPath, kPathCapacity), 0u);
  EXPECT_EQ(platform::LastError(), win::kErrorFileNotFound);
}
