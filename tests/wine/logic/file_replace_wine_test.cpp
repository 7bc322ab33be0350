// Rewriting a whole file over the real file system, under Wine: the file stays the one it was,
// so every name that leads to it sees the new contents.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/file_replace.h"

namespace {
// Reads the file as raw bytes; a file that cannot be opened gives an empty string, because the
// stream then yields no characters.
std::string Contents(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates any earlier contents; true only if the stream reports no failure after the write.
bool Put(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out);
}

// ReplaceFileContents gets a.tmp as its scratch name in the same folder, so the tests can check
// that nothing by that name is left; the callback writes all the bytes in one call.
bool Replace(const std::wstring& path, const std::string& bytes) {
  return ReplaceFileContents(reinterpret_cast<const WChar*>(path.c_str()), u"a.tmp",
                             [&](File& file) { return file.Write(bytes.data(), uint32_t(bytes.size())); });
}

class FileReplaceWine : public ::testing::Test {
 protected:
  // Deletes the three names the tests use, so files left by an earlier failed run cannot make Put
  // or CreateHardLinkW fail.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"NvxReplaceTest";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* name : {L"\\a.ini", L"\\b.ini", L"\\a.tmp"}) DeleteFileW((folder + name).c_str());
  }
  void TearDown() override {
    for (const wchar_t* name : {L"\\a.ini", L"\\b.ini", L"\\a.tmp"}) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
  }
  std::wstring folder;
};
}  // namespace

TEST_F(FileReplaceWine, AHardLinkedFileStaysOneFile) {
  const std::wstring a = folder + L"\\a.ini", b = folder + L"\\b.ini";
  ASSERT_TRUE(Put(a, "old contents"));
  // b is a second name of the same file, so only an in-place rewrite of a reaches it; putting a
  // new file in a's place would leave b with "old contents".
  ASSERT_TRUE(CreateHardLinkW(b.c_str(), a.c_str(), nullptr)) << GetLastError();
  EXPECT_TRUE(Replace(a, "new"));
  EXPECT_EQ(Contents(a), "new");
  EXPECT_EQ(Contents(b), "new") << "the other name of the file";
  EXPECT_EQ(GetFileAttributesW((folder + L"\\a.tmp").c_str()), INVALID_FILE_ATTRIBUTES) << "no backup left";
}

TEST_F(FileReplaceWine, AHiddenSystemFileIsRewrittenAndKeepsItsMarks) {
  const std::wstring a = folder + L"\\a.ini";
  ASSERT_TRUE(Put(a, "old contents"));
  ASSERT_TRUE(SetFileAttributesW(a.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(Replace(a, "new"));
  EXPECT_EQ(Contents(a), "new");
  EXPECT_EQ(GetFileAttributesW(a.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // Resets the attributes of the file, and of any a.tmp left behind, before TearDown deletes them.
  SetFileAttributesW(a.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW((folder + L"\\a.tmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}
