// Loading language files from the (simulated) disk.
#include <gtest/gtest.h>

#include <string>

#include "lang/language_file.h"
#include "lang/language_file_reader.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
// A bare file name given to Load is looked for at this path, beside the simulated executable.
const std::u16string kBesideExe = u"C:\\Program Files (x86)\\Norvex\\uninstall.lng";

// Widens ASCII into UTF-16LE bytes by putting a zero byte after each character.
std::string Wide(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out;
}

std::u16string TitleOf(const LanguageFile& store) {
  WChar out[64];
  return store.GetText("s:IDS_UNINSTTITLE", out, 64) ? std::u16string(out) : u"<none>";
}
}  // namespace

using LanguageFileLoad = FreshProcess;

// The form in which the marker is found picks the decoding: 8-bit text goes through the ANSI code
// page, and the wide form is read as UTF-16LE. Bytes before the marker are skipped. A missing
// marker or an empty file yields no title.
TEST_F(LanguageFileLoad, FilesInEitherEncodingLoad) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string title;
  } cases[] = {
      {"ANSI", "***messages***\r\nIDS_UNINSTTITLE \"D\xE9sinstaller\"\r\n", u"D\u00E9sinstaller"},
      {"ANSI after other bytes", "\xEF\xBB\xBF; header\r\n***messages***\r\nIDS_UNINSTTITLE T\r\n", u"T"},
      {"UTF-16LE with a mark", "\xFF\xFE" + Wide("***messages***\r\nIDS_UNINSTTITLE W\r\n"), u"W"},
      {"UTF-16LE, a character above Latin-1",
       "\xFF\xFE" + Wide("***messages***\r\nIDS_UNINSTTITLE ") + std::string("\x14\x04", 2), u"\u0414"},
      {"marker only", "***messages***\r\n", u"<none>"},
      {"no marker", "IDS_UNINSTTITLE T\r\n", u"<none>"},
      {"empty", "", u"<none>"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sim::MakeFile(kBesideExe, c.bytes)) << c.what;
    LanguageFile store;
    store.Load(u"uninstall.lng");
    EXPECT_EQ(TitleOf(store), c.title) << c.what;
  }
}

// A name containing a backslash is opened as given, while one without a backslash is looked for
// beside the executable. A missing file leaves Entries empty, and lookups by id fail.
TEST_F(LanguageFileLoad, APathWithABackslashIsUsedAsItIs) {
  sim::MakeFile(u"C:\\Languages\\french.lng", "***messages***\nIDS_UNINSTTITLE Fr");
  sim::MakeFile(kBesideExe, "***messages***\nIDS_UNINSTTITLE Beside");
  LanguageFile store;
  store.Load(u"C:\\Languages\\french.lng");
  EXPECT_EQ(TitleOf(store), u"Fr");
  LanguageFile relative;
  relative.Load(u"uninstall.lng");
  EXPECT_EQ(TitleOf(relative), u"Beside");
  LanguageFile missing;
  missing.Load(u"C:\\Languages\\german.lng");
  EXPECT_EQ(missing.Entries.Count, 0u);
  char key[80];
  EXPECT_FALSE(missing.GetKeyById(5101, kLanguageString, nullptr, key, sizeof key));
}

TEST_F(LanguageFileLoad, AFileOpenForWritingElsewhereStillLoads) {
  sim::MakeFile(kBesideExe, "***messages***\nIDS_UNINSTTITLE Shared");
  // Another handle holds the file open for writing with shared read and write. Load still reads
  // the file and closes its own handle afterwards.
  sim::OpenElsewhere(kBesideExe, win::kGenericWrite, win::kFileShareRead | win::kFileShareWrite);
  LanguageFile store;
  store.Load(u"uninstall.lng");
  EXPECT_EQ(TitleOf(store), u"Shared");
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}

TEST_F(LanguageFileLoad, TheMarkerMustStandInTheFirst256Blocks) {
  // Block k starts at k * step, and a marker needs 16 bytes inside its block. So the last offset
  // the 256th block tests is 255 * step + kMarkerBlockBytes - 16, and one byte further the marker
  // is not found.
  const size_t step = kMarkerBlockBytes - kMarkerBlockOverlap;
  const size_t lastTested = 255 * step + kMarkerBlockBytes - 16;
  for (size_t at : {lastTested, lastTested + 1}) {
    sim::MakeFile(kBesideExe, std::string(at, ';') + "***messages***\nIDS_UNINSTTITLE Far\n" +
                                  std::string(kMarkerBlockBytes, '\n'));
    LanguageFile store;
    store.Load(u"uninstall.lng");
    EXPECT_EQ(TitleOf(store), at == lastTested ? u"Far" : u"<none>") << at;
    EXPECT_LE(sim::CountCalls("ReadFile"), 257u);
    sim::Reset();
  }
}

TEST_F(LanguageFileLoad, AtMost2MiBAreRead) {
  // A UTF-16 file: 2 MiB are 1 Mi characters, all of them parsed.
  std::string head = "***messages***\n";
  std::string inside = "IDS_UNINSTTITLE In\n";
  std::string text = head + std::string(kLanguageTextChars - head.size() - inside.size() - 1, ';') +
                     "\n" + inside + "IDS_NVXHELP Out\n";
  sim::MakeFile(kBesideExe, "\xFF\xFE" + Wide(text));
  LanguageFile store;
  store.Load(u"uninstall.lng");
  EXPECT_EQ(TitleOf(store), u"In");
  WChar out[8];
  EXPECT_FALSE(store.GetText("s:IDS_NVXHELP", out, 8));
}

TEST_F(LanguageFileLoad, AReadErrorLoadsNothing) {
  sim::MakeFile(kBesideExe, "***messages***\nIDS_UNINSTTITLE T");
  // Every ReadFile fails. Load ends with no entries and leaves no file handle open.
  sim::FailCall("ReadFile", win::kErrorAccessDenied, 0, -1);
  LanguageFile store;
  store.Load(u"uninstall.lng");
  EXPECT_EQ(store.Entries.Count, 0u);
  EXPECT_EQ(sim::OpenFileHandles(), 0u);
}
