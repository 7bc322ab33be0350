// Reading "Uninstall.lst": its lines, and which entries the uninstaller may act on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_ops.h"
#include "platform/sim/sim_files.h"
#include "support/fresh_process.h"
#include "support/text.h"
#include "uninstaller/uninstall_list.h"

namespace {
using UninstallList = FreshProcess;

// Writes the content to a simulated file, opens it in binary mode and collects each entry
// ReadListEntry delivers into a buffer of the given capacity until it returns false; a file that
// fails to open yields no entries.
std::vector<std::string> Entries(std::string_view content, size_t capacity = 2048) {
  const WChar* name = u"C:\\list.lst";
  sim::MakeFile(name, content);
  std::FILE* f = OpenStream(name, u"rb");
  std::vector<std::string> entries;
  if (!f) return entries;
  std::vector<char> entry(capacity);
  while (ReadListEntry(f, entry.data(), capacity)) entries.emplace_back(entry.data());
  CloseStream(f);
  return entries;
}
}  // namespace

// Blanks and tabs go only from the end, so "  b.txt" keeps its lead; empty or blank-only lines
// yield nothing, and a last line without a line end still counts.
TEST_F(UninstallList, EntriesLoseTrailingBlanksAndLineEndsOnly) {
  EXPECT_EQ(Entries("a.txt\r\n  b.txt \t\r\n\r\n \t \r\nsub\\c d.txt\n\nlast"),
            (std::vector<std::string>{"a.txt", "  b.txt", "sub\\c d.txt", "last"}));
  EXPECT_TRUE(Entries("").empty());
  EXPECT_TRUE(Entries("\r\n\r\n  \r\n").empty());
}

// Capacity 5 leaves four units for text: "abcdefgh" arrives as "abcd" and "efgh", and the line end
// after the second piece yields no empty entry.
TEST_F(UninstallList, ALineLongerThanTheBufferComesInPieces) {
  EXPECT_EQ(Entries("abcdefgh\r\nxy\r\n", 5), (std::vector<std::string>{"abcd", "efgh", "xy"}));
}

// Only relative names are taken, with either separator; a lone "." component passes, but a
// component made only of dots, even with blanks beside it, is refused, as are drive letters, a
// colon anywhere, rooted paths, UNC shares and device paths.
TEST_F(UninstallList, OnlyEntriesInsideTheInstallationFolderAreTaken) {
  struct Case {
    const char16_t* entry;
    bool inside;
  } cases[] = {
      {u"Norvex.exe", true},
      {u"Formats\\7z.fmt", true},
      {u"Formats/7z.fmt", true},
      {u".\\readme.txt", true},
      {u"a..b.txt", true},
      {u"..txt", true},
      {u"sub\\.", true},
      {u"..", false},
      {u"..\\x.txt", false},
      {u"sub\\..\\x.txt", false},  // inside, but no entry needs to climb
      {u"sub/../../x.txt", false},
      {u"sub\\...\\x.txt", false},
      {u"sub\\.. \\x.txt", false},
      {u"sub\\ ..", false},
      {u"C:\\Windows\\x.dll", false},
      {u"C:x.dll", false},
      {u"c:", false},
      {u"x.txt:stream", false},
      {u"\\Windows\\x.dll", false},
      {u"/Windows/x.dll", false},
      {u"\\\\server\\share\\x.dll", false},
      {u"\\\\?\\C:\\x.dll", false},
      {u"\\\\.\\PhysicalDrive0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideInstallFolder(c.entry), c.inside) << Utf8(c.entry);
}

TEST_F(UninstallList, TheFullPathIsTheFolderAndTheEntryInUtf16) {
  WChar path[64];
  // List bytes are converted to UTF-16 rather than widened one to one: 0x80 comes out as U+20AC,
  // not U+0080.
  ASSERT_TRUE(MakeEntryPath(u"C:\\Norvex\\", "M\xFCller\\\x80.txt", path, 64));
  EXPECT_EQ(Text(path), u"C:\\Norvex\\M\u00FCller\\\u20AC.txt");
}

// With 16 units, the 10-unit folder plus "a.txt" makes 15 and the terminator still fits;
// "abcdef.txt" would make 20, and the 17-unit folder alone is already too long, so both calls
// return false.
TEST_F(UninstallList, AFullPathThatDoesNotFitIsRefusedRatherThanCut) {
  WChar path[16];
  EXPECT_TRUE(MakeEntryPath(u"C:\\Norvex\\", "a.txt", path, 16));
  EXPECT_FALSE(MakeEntryPath(u"C:\\Norvex\\", "abcdef.txt", path, 16));
  EXPECT_FALSE(MakeEntryPath(u"C:\\Norvex\\Folder\\", "a", path, 16));
}
