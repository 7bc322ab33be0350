// The language checker: what it reports for broken files, and the sample languages it passes.
#include "tools/lngcheck/language_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/language_file.h"
#include "lang/string_key_table.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/utf8_text.h"

namespace {
std::string ReadSource(const std::string& path) {
  // Opened in binary mode so the CRLF endings reach Lines unchanged; a missing file is reported
  // but still yields an empty string.
  std::ifstream in(std::string(NVX_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The English sample is a complete file: the broken files below are made from it, so that they
// lack no key unless a case removes one.
const std::string& English() {
  // Read once and then shared by every case and helper.
  static const std::string text = ReadSource("languages/en/uninstall.lng");
  return text;
}

// Splits on CRLF only, so a lone CR or LF stays inside a line; a final CRLF adds no empty line,
// e.g. "a\r\nb\r\n" gives "a" and "b", and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // Ends every line, the last one included, with CRLF, so Join(Lines(t)) gives back t whenever t
  // ends with CRLF.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Line number (1-based) of the first line of the English sample that starts with `start`.
int LineOf(const std::string& start) {
  auto lines = Lines(English());
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0) return int(i) + 1;
  ADD_FAILURE() << "no line " << start;
  // Returns 0 once the failure is recorded.
  return 0;
}

// The English sample with line `line` (1-based) replaced by `replacement` (which may hold several
// lines, or none).
std::string Replaced(int line, const std::string& replacement) {
  auto lines = Lines(English());
  std::vector<std::string> out(lines.begin(), lines.begin() + (line - 1));
  // An empty replacement deletes the line rather than leaving a blank one.
  if (!replacement.empty()) out.push_back(replacement);
  out.insert(out.end(), lines.begin() + line, lines.end());
  return Join(out);
}
std::string Replaced(const std::string& start, const std::string& replacement) {
  return Replaced(LineOf(start), replacement);
}

// The appended lines start at kEnd only because the sample ends with CRLF.
std::string Appended(const std::string& lines) { return English() + lines; }

std::string Utf16(const std::u16string& text, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  // Each code unit becomes its low byte then its high byte, i.e. UTF-16LE; e.g. u'A' gives 0x41
  // then 0x00. Surrogate pairs pass as two separate units.
  for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
  return bytes;
}

struct Expected {
  // 0 where the checker reports a finding on no line, such as a missing key or a missing start
  // marker.
  int line;
  Severity severity;
  std::string says;  // part of the message
};

struct BrokenFile {
  const char* name;
  std::string bytes;
  std::vector<Expected> findings;  // exactly these, in this order
};

// Anything that is neither Error nor Warning is labelled note.
const char* Label(Severity s) { return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "note"; }

std::string Describe(const std::vector<Finding>& findings) {
  std::string text;
  // One line per finding, used as failure text so a mismatch shows everything the checker said.
  for (const auto& f : findings) text += std::to_string(f.line) + " " + Label(f.severity) + ": " + f.message + "\n";
  return text;
}

// With N lines in the sample, the first appended line is number N + 1.
const int kEnd = int(Lines(English()).size()) + 1;  // the first line appended to the sample

int LineSaying(const LanguageCheck& check, const std::string& part) {
  for (const auto& f : check.findings)
    if (f.message.find(part) != std::string::npos) return f.line;
  return -1;
}
}  // namespace

TEST(LanguageCheck, BrokenFilesAndWhatIsReported) {
  // The long-caption case below replaces the line after this one, taking it as the settings
  // dialog's caption line.
  const int settings = LineOf(":DIALOG SETUPDLG");
  // Most cases start from the English sample with one line replaced or lines appended, so each
  // expects only the findings its change causes.
  const BrokenFile cases[] = {
      {"no marker", "IDS_UNINSTTITLE \"Setup\"\r\n", {{0, Severity::Error, "no start marker"}}},
      {"marker written with two asterisks", "**messages**\r\nIDS_BETA beta\r\n", {{0, Severity::Error, "no start marker"}}},
      {"a key above the marker", "IDS_BETA \"beta\"\r\n" + English(),
       {{2, Severity::Error, "the start marker stands on line 2: the keys above it are not read"}}},
      {"a comment above the marker", "; Norvex\r\n" + English(),
       {{2, Severity::Warning, "text before the start marker is not read"}}},
      {"text after the marker on its line", Replaced(1, "***messages*** IDS_BETA beta"),
       {{1, Severity::Warning, "the rest of the marker's line is not read"}}},
      {"unknown key", Appended("IDC_NOSUCH \"x\"\r\n"),
       {{kEnd, Severity::Error, "unknown key \"$DONEDLG:IDC_NOSUCH\""}}},
      {"key in the wrong case", Replaced("IDS_BETA", "ids_beta \"beta\""),
       {{0, Severity::Warning, "s:IDS_BETA is missing"},
        {LineOf("IDS_BETA"), Severity::Error, "keys are case-sensitive: s:IDS_BETA"}}},
      {"dialog key among the strings", Replaced(":STRINGS", ":STRINGS\r\nIDC_THANKS \"Thanks\""),
       {{LineOf(":STRINGS") + 1, Severity::Error, "it belongs after :DIALOG DONEDLG"}}},
      {"key longer than any of the table", Appended("IDC_THANKS_FOR_CHOOSING_NORVEX_AND_MORE_THAN_ENOUGH x\r\n"),
       {{kEnd, Severity::Error, "longer than any key of the table"}}},
      {"key given twice", Appended("IDC_THANKS \"Thanks again\"\r\n"),
       {{kEnd, Severity::Error, "$DONEDLG:IDC_THANKS is given twice (also on line " + std::to_string(LineOf("IDC_THANKS")) + ")"}}},
      {"missing key", Replaced("IDS_BETA", ""), {{0, Severity::Warning, "s:IDS_BETA is missing: the built-in English text is shown"}}},
      {"empty file after the marker", "***messages***\r\n",
       {{0, Severity::Error, "the file holds no entries"}}},
      {"unknown dialog", Appended(":DIALOG SETUPDIALOG\r\nCAPTION \"Setup\"\r\n"),
       {{kEnd, Severity::Error, "unknown dialog \"SETUPDIALOG\": its entries are not used"}}},
      {"dialog name in lower case", Appended(":DIALOG donedlg\r\nCAPTION \"Setup\"\r\n"),
       {{kEnd, Severity::Error, "names are case-sensitive: DONEDLG"}}},
      {"a menu section", Appended(":MENU MAIN\r\nIDM_OPEN \"Open\"\r\n"),
       {{kEnd, Severity::Warning, "this tool has no menus"}}},
      {"right to left", Replaced(1, "***messages***\r\n:DIRECTION RTL"),
       {{2, Severity::Note, "reads right to left"}}},
      {"direction in lower case", Replaced(1, "***messages***\r\n:DIRECTION rtl"),
       {{2, Severity::Warning, "only RTL in capitals"}}},
      {"unknown section word", Appended(":Dialog SETUPDLG\r\nIDC_THANKS \"Thanks\"\r\n"),
       {{kEnd, Severity::Warning, "unknown section line"},
        // The keys after it keep the dialog before it.
        {kEnd + 1, Severity::Error, "$DONEDLG:IDC_THANKS is given twice (also on line " + std::to_string(LineOf("IDC_THANKS"))}}},
      {"SIZE without an asterisk", Appended("SIZE 120x100\r\n"),
       {{kEnd, Severity::Error, "$DONEDLG:SIZE \"120x100\" is ignored"}}},
      {"SIZE with a zero", Appended("SIZE 0*100\r\n"), {{kEnd, Severity::Error, "is ignored"}}},
      {"SIZE with blanks", Appended("SIZE 120 * 100\r\n"), {{kEnd, Severity::Error, "is ignored"}}},
      {"SIZE of 100 per cent", Appended("SIZE 100*100\r\n"), {{kEnd, Severity::Warning, "100*100 changes nothing"}}},
      {"SIZE that applies", Appended("SIZE 120*110\r\n"), {}},
      {"\\n in a path", Replaced("IDS_NORVEXDESC", "IDS_NORVEXDESC \"Norvex lives in C:\\Program Files\\norvex.\""),
       {{LineOf("IDS_NORVEXDESC"), Severity::Warning, "\"\\n\" in the path \"Files\\norvex.\" becomes a line break"}}},
      {"\\t after an environment variable", Replaced("IDS_NORVEXDESC", "IDS_NORVEXDESC \"Files go to %TEMP%\\temp\""),
       {{LineOf("IDS_NORVEXDESC"), Severity::Warning, "becomes a tab"}}},
      {"\\n as a line break and a doubled backslash",
       Replaced("IDS_NORVEXDESC", "IDS_NORVEXDESC \"Line one.\\nLine two: C:\\\\new\""), {}},
      {"message without its %s", Replaced("IDS_CANNOTOPENLIST", "IDS_CANNOTOPENLIST \"The list cannot be opened.\""),
       {{LineOf("IDS_CANNOTOPENLIST"), Severity::Error, "holds no %s"}}},
      {"message with two %s", Replaced("IDS_UNINSTALLSHOULDDELETE", "IDS_UNINSTALLSHOULDDELETE \"%s: %s\""),
       {{LineOf("IDS_UNINSTALLSHOULDDELETE"), Severity::Error, "holds 2 %s"}}},
      {"message with %d", Replaced("IDS_CANNOTOPENLIST", "IDS_CANNOTOPENLIST \"%s is 100%d wrong, 100%% sure\""),
       {{LineOf("IDS_CANNOTOPENLIST"), Severity::Warning, "holds %d, which is shown as written"}}},
      {"shortcut name with a folder in it", Replaced("IDS_NORVEXHELP", "IDS_NORVEXHELP \"..\\\\Norvex help\""),
       {{LineOf("IDS_NORVEXHELP"), Severity::Warning, "becomes \"..Norvex help\""}}},
      {"shortcut name with a colon", Replaced("IDS_NVXHELP", "IDS_NVXHELP \"Norvex: Hilfe\""),
       {{LineOf("IDS_NVXHELP"), Severity::Warning, "s:IDS_NVXHELP names a file: \"Norvex: Hilfe\" becomes \"Norvex Hilfe\""}}},
      {"file name of dots", Replaced("IDS_WHATSNEWNAME", "IDS_WHATSNEWNAME \"..\""),
       {{LineOf("IDS_WHATSNEWNAME"), Severity::Error, "no file name is left"}}},
      {"home page without a scheme", Replaced("IDS_HOMEURL", "IDS_HOMEURL www.norvex.com"),
       {{LineOf("IDS_HOMEURL"), Severity::Warning, "should begin with https://"}}},
      {"empty text", Replaced("IDC_THANKS", "IDC_THANKS \"\""), {{LineOf("IDC_THANKS"), Severity::Warning, "is empty"}}},
      {"key without a separator", Appended("IDS_BETA\r\n"),
       {{kEnd, Severity::Error, "no space, tab or comma after the key"}}},
      {"indented key", Appended("  IDC_THANKS \"Thank you\"\r\n"),
       {{kEnd, Severity::Warning, "the key IDC_THANKS is indented"}}},
      {"text too long for its button", Replaced("IDC_HOMEPAGE", "IDC_HOMEPAGE \"Visit the home page of Norvex\""),
       {{LineOf("IDC_HOMEPAGE"), Severity::Warning,
         "dialog units wide, but its control has room for 64: shorten it or widen the dialog with a SIZE entry"}}},
      {"the same text in a dialog widened enough",
       Replaced("IDC_HOMEPAGE", "IDC_HOMEPAGE \"Visit the home page of Norvex\"\r\nSIZE 190*100"), {}},
      {"widened, but not enough", Replaced("IDC_HOMEPAGE", "IDC_HOMEPAGE \"Visit the home page of Norvex\"\r\nSIZE 120*100"),
       {{LineOf("IDC_HOMEPAGE"), Severity::Warning, "widen the dialog further in its SIZE entry"}}},
      {"a long caption", Replaced(settings + 1, "CAPTION \"Norvex setup: how Norvex works together with Windows, the Explorer and its context menus\""),
       {{settings + 1, Severity::Warning, "$SETUPDLG:CAPTION"}}},
      {"a text of several lines has room for them",
       Replaced("IDC_INSTINFOOPTIONS", "IDC_INSTINFOOPTIONS \"You can change these integration settings at any time in the Norvex options.\""),
       {}},
      {"8-bit letters outside ASCII", Replaced("IDS_BETA", "IDS_BETA \"B\xE9ta\""),
       {{0, Severity::Warning, "show right only where the user's ANSI code page"}}},
      {"UTF-8 letters", Replaced("IDS_BETA", "IDS_BETA \"B\xC3\xA9ta\""), {{0, Severity::Error, "UTF-8 text"}}},
      {"UTF-8 mark on ASCII text", "\xEF\xBB\xBF" + English(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageCheck check = CheckLanguageFile(c.bytes);
    // ASSERT ends the whole test at the first case whose count differs, so the later cases then go
    // unchecked.
    ASSERT_EQ(check.findings.size(), c.findings.size()) << Describe(check.findings);
    for (size_t i = 0; i < c.findings.size(); ++i) {
      EXPECT_EQ(check.findings[i].line, c.findings[i].line) << check.findings[i].message;
      EXPECT_EQ(check.findings[i].severity, c.findings[i].severity) << check.findings[i].message;
      // Messages are matched by fragment, so wording around the fragment may change without
      // failing the case.
      EXPECT_NE(check.findings[i].message.find(c.findings[i].says), std::string::npos)
          << check.findings[i].message << "\nshould say: " << c.findings[i].says;
    }
  }
}

TEST(LanguageCheck, EncodingAndLinesAsTheToolReadsThem) {
  // The line ends are mixed: CR alone after the direction line, LF alone after the IDS_BETA line
  // and CRLF elsewhere, giving four lines.
  std::u16string text = u"***messages***\r\n:DIRECTION RTL\rIDS_BETA \u05D1\u05D8\u05D0\nIDS_NOSUCH x\r\n";
  // Without the mark the checker still reads the text as UTF-16LE.
  LanguageCheck plain = CheckLanguageFile(Utf16(text, false));
  EXPECT_EQ(plain.encoding, "UTF-16LE");
  LanguageCheck marked = CheckLanguageFile(Utf16(text, true));
  EXPECT_EQ(marked.encoding, "UTF-16LE with byte-order mark");
  EXPECT_TRUE(marked.rightToLeft);
  EXPECT_EQ(marked.entries, 2);
  // CR alone, LF alone and CR LF each end one line.
  EXPECT_EQ(LineSaying(marked, "IDS_NOSUCH"), 4) << Describe(marked.findings);
  EXPECT_EQ(LineSaying(marked, "right to left"), 2);
  // Only the unknown key counts as an error; the direction finding is not one.
  EXPECT_EQ(marked.Count(Severity::Error), 1);

  // A marker after other lines: numbers stay those of the file.
  LanguageCheck late = CheckLanguageFile(Utf16(u"; header\r\n\r\n" + text, true));
  EXPECT_EQ(LineSaying(late, "IDS_NOSUCH"), 6) << Describe(late.findings);
  EXPECT_EQ(CheckLanguageFile(English()).encoding, "8-bit, read in the ANSI code page of the user's Windows");
}

TEST(LanguageCheck, TextWidths) {
  // An ampersand that marks a mnemonic takes no width, while a doubled one shows a single
  // ampersand and so adds width.
  EXPECT_EQ(TextWidthInDialogUnits(u"&Help"), TextWidthInDialogUnits(u"Help"));
  EXPECT_GT(TextWidthInDialogUnits(u"A&&B"), TextWidthInDialogUnits(u"AB"));
  EXPECT_GT(TextWidthInDialogUnits(u"WWW"), TextWidthInDialogUnits(u"iii"));
  // An accented capital measures the same as its base letter.
  EXPECT_EQ(TextWidthInDialogUnits(u"\u00C4rger"), TextWidthInDialogUnits(u"Arger"));
  EXPECT_EQ(TextWidthInDialogUnits(u""), 0);
  sim::ControlTemplate box{u"Button", u"", 1, 0x3 /* BS_AUTOCHECKBOX */, 0, 0, 0, 100, 10};
  sim::ControlTemplate button{u"Button", u"", 1, 0x0 /* BS_PUSHBUTTON */, 0, 0, 0, 100, 14};
  sim::ControlTemplate twoLines{u"Static", u"", 1, 0, 0, 0, 0, 100, 16};
  // A checkbox leaves less text room than a push button given the same value.
  EXPECT_LT(TextRoomInDialogUnits(box, 100), TextRoomInDialogUnits(button, 100));
  // With 150 passed, a push button's room is 150 - 6 = 144.
  EXPECT_EQ(TextRoomInDialogUnits(button, 150), 150 - 6);
  // The taller static holds more than one line, so its room exceeds the 100 passed.
  EXPECT_GT(TextRoomInDialogUnits(twoLines, 100), 100);
}

TEST(SampleLanguages, EachPassesTheCheckerWithoutAWarning) {
  struct Sample {
    const char* path;
    const char* encoding;
    bool rightToLeft;
  } samples[] = {
      {"languages/en/uninstall.lng", "8-bit, read in the ANSI code page of the user's Windows", false},
      {"languages/de/uninstall.lng", "UTF-16LE with byte-order mark", false},
      {"languages/he/uninstall.lng", "UTF-16LE with byte-order mark", true},
  };
  // Table size, from which the three SIZE entries are subtracted below.
  const int keys = int(StringKeyTable().size());
  for (const auto& s : samples) {
    SCOPED_TRACE(s.path);
    LanguageCheck check = CheckLanguageFile(ReadSource(s.path));
    EXPECT_EQ(check.Count(Severity::Error), 0) << Describe(check.findings);
    EXPECT_EQ(check.Count(Severity::Warning), 0) << Describe(check.findings);
    EXPECT_EQ(check.encoding, s.encoding);
    EXPECT_EQ(check.rightToLeft, s.rightToLeft);
    // Every key but the three SIZE entries, and the German sample has those too.
    EXPECT_GE(check.entries, keys - 3);
  }
}

TEST(SampleLanguages, TheGermanTextsFitOnlyInTheWidenedSettingsDialog) {
  std::string german = ReadSource("languages/de/uninstall.lng");
  // Skips the two-byte mark and reads the rest as UTF-16 code units; this reinterpretation assumes
  // a little-endian host, matching the file's UTF-16LE.
  std::u16string text(reinterpret_cast<const char16_t*>(german.data() + 2), (german.size() - 2) / 2);
  // The exact SIZE line of the German sample, blanks included; the ASSERT below stops the test if
  // the sample's spacing differs.
  const std::u16string size = u"SIZE                     120*100";
  size_t at = text.find(size);
  ASSERT_NE(at, std::u16string::npos);
  // Replaced by a comment line, so the settings dialog is checked at its unwidened size.
  text.replace(at, size.size(), u"; no SIZE");
  LanguageCheck check = CheckLanguageFile(Utf16(text, true));
  std::vector<std::string> overflowing;
  for (const auto& f : check.findings) {
    EXPECT_EQ(f.severity, Severity::Warning) << f.message;
    // Keeps the message up to its first space, which is the key the finding names, e.g.
    // "$SETUPDLG:IDC_SHELLEXT".
    overflowing.push_back(f.message.substr(0, f.message.find(' ')));
  }
  // Exactly these three settings-dialog texts overflow, in this order, and nothing else is
  // reported.
  EXPECT_EQ(overflowing, (std::vector<std::string>{"$SETUPDLG:IDC_LINKDESKTOP", "$SETUPDLG:IDC_SHELLEXT",
                                                   "$SETUPDLG:IDC_SHELLLEGACYMENU"}));
}

// The English sample holds exactly the built-in texts: the executable's string table and the
// texts and captions of its dialog templates.
TEST(SampleLanguages, TheEnglishSampleIsTheBuiltInText) {
  const std::pair<uint32_t, const char16_t*> strings[] = {
#include "exe_strings.inc"
  };
  // Resets the simulated machine so the language file made next is the only content at this path.
  sim::Reset();
  sim::MakeFile(u"C:\\lang\\uninstall.lng", English());
  LanguageFile store;
  store.Load(reinterpret_cast<const WChar*>(u"C:\\lang\\uninstall.lng"));
  int compared = 0;
  for (const auto& row : StringKeyTable()) {
    std::string key = row.key;
    // Keys have the form prefix:item; s:IDS_BETA gives IDS_BETA and $DONEDLG:IDC_THANKS gives
    // IDC_THANKS.
    std::string item = key.substr(key.find(':') + 1);
    // SIZE entries have no built-in text to compare.
    if (item == "SIZE") continue;
    SCOPED_TRACE(key);
    std::u16string builtIn;
    // Keys starting with s are string-table keys; any other key is a dialog key.
    if (key[0] == 's') {
      for (const auto& [id, text] : strings)
        if (id == row.id) builtIn = text;
    } else {
      // Characters from index 1 up to the colon give the dialog name, dropping the $ prefix.
      std::string dialog = key.substr(1, key.find(':') - 1);
      for (const auto& d : BuiltInDialogs()) {
        if (sim::Utf8(d.name) != dialog) continue;
        // CAPTION takes the template's caption; any control whose id matches then overrides it,
        // the last such control winning.
        if (item == "CAPTION") builtIn = d.caption;
        for (const auto& c : d.controls)
          if (c.id == int(row.id)) builtIn = c.text;
      }
    }
    // Every key must have some built-in text, so a table row with no matching string or template
    // fails here.
    ASSERT_FALSE(builtIn.empty());
    WChar text[1024];
    // Reads the text back through the loaded store into a 1024-unit buffer.
    ASSERT_TRUE(store.GetText(row.key, text, 1024));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), builtIn);
    ++compared;
  }
  // Every row but the three SIZE ones was compared.
  EXPECT_EQ(compared, int(StringKeyTable().size()) - 3);
}
