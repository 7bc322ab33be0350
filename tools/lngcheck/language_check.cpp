/*
 * Replays how the tool reads a language file and reports what goes wrong, tied to the lines of the
 * file. CheckLanguageFile puts the bytes into a fresh simulated file, finds the start marker and
 * reads the text with the tool's own routines. It then runs the tool's parser over that text while
 * a Collector records section lines, entry lines and ignored lines as pointers into it. A table of
 * line starts, offset by the marker's line, turns those pointers into file lines. Entries are
 * checked against the string key table and the dialog templates in two passes; the second pass
 * needs every SIZE scale that the first has gathered.
 */
#include "tools/lngcheck/language_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "common/file.h"
#include "common/file_names.h"
#include "common/strings.h"
#include "lang/dialog_localisation.h"
#include "lang/language_file.h"
#include "lang/language_file_reader.h"
#include "lang/string_key_table.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/utf8_text.h"

namespace {
// The bytes are written under this path on the simulated platform and opened from there, so the
// tool's file code reads them as it would a real file.
constexpr char16_t kCheckedPath[] = u"C:\\lngcheck\\uninstall.lng";

// Both overloads wrap the text in double quotes without escaping quotes inside it; the UTF-16 form
// converts to UTF-8 first.
std::string Quoted(std::u16string_view text) { return "\"" + sim::Utf8(text) + "\""; }
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Keys that do not start with '$', or that have no colon, give an empty view: "s:IDS_HOMEURL" and
// "$SETUPDLG" both yield nothing.
std::string_view DialogOf(std::string_view key) {  // "$SETUPDLG:IDOK" gives SETUPDLG
  if (key.empty() || key[0] != '$') return {};
  size_t colon = key.find(':');
  return colon == std::string_view::npos ? std::string_view() : key.substr(1, colon - 1);
}

// The part after the first colon, or the whole key when there is none: "$SETUPDLG:IDOK" and
// "s:IDOK" both give IDOK.
std::string_view ItemOf(std::string_view key) {
  size_t colon = key.find(':');
  return colon == std::string_view::npos ? key : key.substr(colon + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  // The cast to unsigned char keeps bytes of 0x80 and above out of the negative range that
  // std::tolower does not accept.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Line breaks as an editor counts them: CR LF is one.
int CountBreaks(const char16_t* begin, const char16_t* end) {
  int breaks = 0;
  for (const char16_t* p = begin; p < end; ++p) {
    // A CR counts only when no LF follows inside the range, so "a\r\nb\rc\n" holds three breaks.
    if (*p == u'\n' || (*p == u'\r' && !(p + 1 < end && p[1] == u'\n'))) ++breaks;
  }
  return breaks;
}

// The file's text before the marker, as far as line counting needs it: 8-bit bytes as they are,
// UTF-16 units in the marker's byte alignment.
std::u16string TextBefore(std::string_view bytes, int64_t position, bool wide) {
  std::u16string text;
  if (!wide) {
    // Each byte becomes one unit unchanged; only the CR and LF values matter for counting.
    for (int64_t i = 0; i < position; ++i) text += char16_t(static_cast<unsigned char>(bytes[size_t(i)]));
    return text;
  }
  // Pairs start at position % 2 so they line up with the marker's bytes, low byte first. With
  // position 7 the pairs are bytes 1-2, 3-4 and 5-6, and byte 0 is dropped; with position 6 they
  // are 0-1, 2-3 and 4-5.
  for (int64_t i = position % 2; i + 1 < position; i += 2)
    text += char16_t(static_cast<unsigned char>(bytes[size_t(i)]) | static_cast<unsigned char>(bytes[size_t(i + 1)]) << 8);
  return text;
}

// substr clamps the length, so a string shorter than the prefix simply compares unequal.
bool HasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Valid UTF-8 with at least one sequence of several bytes: such a file was written as UTF-8.
bool LooksLikeUtf8(std::string_view bytes) {
  bool multi = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // 9 marks a byte that cannot start a sequence, such as a lone continuation byte or 0xF8 and
    // above. Only the byte pattern is checked, not overlong forms.
    size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // i + extra is the index of the last continuation byte and must still lie inside the text; C3
    // A9 at the very end passes, a lone trailing C3 fails.
    if (extra == 9 || (extra > 0 && i + extra >= bytes.size())) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    multi |= extra > 0;
    i += extra + 1;
  }
  // Pure ASCII returns false, because it gives no evidence of UTF-8 over the ANSI reading.
  return multi;
}

struct Entry {
  const char16_t* line;
  // line points at the start of the entry's line in the read text; written is the value as it
  // stands in the line, and value is what the parser made of it.
  std::string key;  // the full key
  std::u16string written, value;
};

struct Section {
  const char16_t* line;
  LanguageSection kind;
  std::u16string word;
};

// Collects what the parser meets.
class Collector : public LanguageParseObserver {
 public:
  // All pointers gathered here point into the text passed to LoadText, and lineOf turns them into
  // file lines by comparing them with the line starts of that same text.
  std::vector<Entry> entries;
  std::vector<Section> sections;
  std::vector<const char16_t*> ignored;

  void SectionLine(const WChar* line, LanguageSection kind, const WChar* word, size_t wordLength) override {
    // The parser hands over pointer and length pairs, so the word and both value texts are copied
    // out.
    sections.push_back({line, kind, std::u16string(word, wordLength)});
  }
  void EntryLine(const WChar* line, const char* fullKey, const WChar* written, size_t writtenLength,
                 const WChar* value, size_t valueLength) override {
    entries.push_back({line, fullKey, std::u16string(written, writtenLength), std::u16string(value, valueLength)});
  }
  void IgnoredKeyLine(const WChar* line) override { ignored.push_back(line); }
};

// A character the value takes from an escape: \n, \r or \t in what looks like a path. A path is
// a run without blanks that holds a drive ("C:\"), an environment variable before a backslash
// ("%TEMP%\") or a backslash that is no escape ("Files\bin"); a run with a backslash right after
// a path goes on with it, as in "C:\Program Files\norvex".
std::vector<std::u16string> ControlEscapesInPaths(std::u16string_view written) {
  std::vector<std::u16string> found;
  // Removing the surrounding quotes keeps them from joining the first or last run.
  if (!written.empty() && written.front() == u'"') written.remove_prefix(1);  // the quotes of the value
  // A closing quote after a backslash is the escape \" and stays part of the text.
  if (!written.empty() && written.back() == u'"' && !(written.size() > 1 && written[written.size() - 2] == u'\\'))
    written.remove_suffix(1);
  size_t start = 0;
  bool afterPath = false;
  while (start < written.size()) {
    while (start < written.size() && (written[start] == u' ' || written[start] == u'\t')) ++start;
    size_t end = start;
    while (end < written.size() && written[end] != u' ' && written[end] != u'\t') ++end;
    std::u16string_view run = written.substr(start, end - start);
    // A run takes over "path" from the run before only if it holds a backslash itself; a run
    // without one resets the chain.
    bool path = afterPath && run.find(u'\\') != std::u16string_view::npos;
    std::vector<size_t> escapes;
    for (size_t i = 0; i < run.size(); ++i) {
      // The colon needs a character before it, so a run that starts with ":\" is not taken for a
      // drive.
      if (run[i] == u':' && i > 0 && i + 1 < run.size() && run[i + 1] == u'\\') path = true;
      if (run[i] == u'%' && i + 1 < run.size() && run[i + 1] == u'\\') path = true;
      if (run[i] != u'\\') continue;
      char16_t next = i + 1 < run.size() ? run[i + 1] : 0;
      if (next == u'n' || next == u'r' || next == u't') escapes.push_back(i);
      if (next == u'"' || next == u'\\' || next == u'n' || next == u'r' || next == u't')
        ++i;  // an escape: both characters are taken
      else
        path = true;
    }
    // Escapes are reported only in runs judged to be paths. For "C:\Program Files\norvex", the
    // first run is a path through its drive and its bare backslash, and the second run has a
    // backslash and follows a path, so its \n is reported.
    if (path)
      for (size_t at : escapes) found.push_back(std::u16string(run.substr(at, 2)) + u" in " + std::u16string(run));
    afterPath = path;
    start = end;
  }
  return found;
}

// The %s of a message that the tool formats with one file name.
constexpr const char* kFormatKeys[] = {"s:IDS_UNINSTALLSHOULDDELETE", "s:IDS_CANNOTOPENLIST"};

void CheckFormat(const Entry& e, int line, std::vector<Finding>& out) {
  int names = 0;
  std::u16string others;
  for (size_t i = 0; i < e.value.size(); ++i) {
    if (e.value[i] != u'%') continue;
    char16_t next = i + 1 < e.value.size() ? e.value[i + 1] : 0;
    // Only %s counts as a place for the name. Every other character after a percent sign goes into
    // the list of others, and a % at the very end is listed on its own.
    if (next == u's') ++names;
    else if (next != u'%') others += (others.empty() ? u"" : u", ") + std::u16string(u"%") + (next ? std::u16string(1, next) : u"");
    // The character after each % is skipped, %% included, so "%%s" holds no name. For "Delete %s
    // (%d%%)?" names is 1 and others is "%d", which gives one warning.
    ++i;
  }
  if (names == 0)
    out.push_back({line, Severity::Error, e.key + " holds no %s: the file name it reports would not be shown"});
  else if (names > 1)
    out.push_back({line, Severity::Error, e.key + " holds " + std::to_string(names) + " %s; the tool fills only the first"});
  if (!others.empty())
    out.push_back({line, Severity::Warning, e.key + " holds " + sim::Utf8(others) +
                                                ", which is shown as written; write %% for a percent sign"});
}

// Texts the tool makes file names of: the program group's shortcuts and the target of one.
constexpr const char* kFileNameKeys[] = {"s:IDS_NORVEXHELP", "s:IDS_NVXHELP", "s:IDS_WHATSNEW", "s:IDS_WHATSNEWNAME"};

void CheckFileName(const Entry& e, int line, std::vector<Finding>& out) {
  std::u16string name = e.value;
  // When MakeFileName reports that nothing is left of the name, the entry gets an error and no
  // comparison follows.
  if (!MakeFileName(reinterpret_cast<WChar*>(name.data()))) {
    out.push_back({line, Severity::Error, e.key + " names a file, and no file name is left of " + Quoted(e.value) +
                                              ": the tool makes no shortcut of it"});
    return;
  }
  // MakeFileName works on the buffer in place and may end the text early, while the string keeps
  // its old size. Cutting the string at the terminator makes the comparison below see only the
  // cleaned name.
  name.resize(TextLength(reinterpret_cast<const WChar*>(name.c_str())));
  if (name != e.value)
    out.push_back({line, Severity::Warning, e.key + " names a file: " + Quoted(e.value) + " becomes " + Quoted(name) +
                                                ", as a file name cannot hold \\ / : * ? \" < > | or end in a dot or blank"});
}

// Dialogs are matched by their UTF-8 name and the first match wins. nullptr means no template, and
// the callers then skip the width check.
const sim::ControlTemplate* FindControl(const std::vector<sim::DialogTemplate>& dialogs, std::string_view dialog, int id) {
  for (const auto& d : dialogs)
    if (sim::Utf8(d.name) == dialog)
      for (const auto& c : d.controls)
        if (c.id == id) return &c;
  return nullptr;
}

const sim::DialogTemplate* FindDialog(const std::vector<sim::DialogTemplate>& dialogs, std::string_view dialog) {
  for (const auto& d : dialogs)
    if (sim::Utf8(d.name) == dialog) return &d;
  return nullptr;
}
}  // namespace

int LanguageCheck::Count(Severity severity) const {
  return int(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == severity; }));
}

LanguageCheck CheckLanguageFile(std::string_view bytes, const std::vector<sim::DialogTemplate>& dialogs) {
  LanguageCheck check;
  auto& out = check.findings;
  // Each call starts from a reset simulated platform, so files that main checks one after another
  // do not see each other.
  sim::Reset();
  sim::MakeFile(kCheckedPath, bytes);

  File file;
  file.Open(reinterpret_cast<const WChar*>(kCheckedPath), kFileOpenShareWrite);
  int64_t position = 0;
  bool wide = false;
  // With no marker found, nothing else can be checked, and the result carries only this finding.
  if (!FindLanguageMarker(file, position, wide)) {
    check.encoding = "unknown";
    out.push_back({0, Severity::Error,
                   "no start marker ***messages*** in the first 2 MiB: the tool reads nothing of this file"});
    return check;
  }

  const bool utf16Mark = bytes.size() >= 2 && HasPrefix(bytes, "\xFF\xFE");
  const bool utf8Mark = HasPrefix(bytes, "\xEF\xBB\xBF");
  if (wide) {
    check.encoding = utf16Mark ? "UTF-16LE with byte-order mark" : "UTF-16LE";
  } else {
    check.encoding = "8-bit, read in the ANSI code page of the user's Windows";
    // Only the text from the marker on is judged, because that is all the tool reads.
    std::string_view body = bytes.substr(size_t(position));
    bool high = std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // With a UTF-8 mark but only ASCII after the marker, the encoding still reads as UTF-8 but no
    // error is raised, since every letter comes out right.
    if (utf8Mark || LooksLikeUtf8(body)) {
      check.encoding = "UTF-8, which the tool does not recognise: read in the ANSI code page";
      if (high)
        out.push_back({0, Severity::Error,
                       "UTF-8 text: the tool reads it in the ANSI code page, so every letter outside ASCII comes "
                       "out wrong; save the file as UTF-16LE (\"Unicode\")"});
    } else if (high) {
      out.push_back({0, Severity::Warning,
                     "letters outside ASCII in an 8-bit file show right only where the user's ANSI code page is "
                     "the one the file was written in (this check assumed Windows-1252); UTF-16LE is read alike "
                     "everywhere"});
    }
  }

  // Whatever stands before the marker is skipped, and so is the rest of the marker's line.
  const std::u16string before = TextBefore(bytes, position, wide);
  const int markerLine = 1 + CountBreaks(before.data(), before.data() + before.size());
  const size_t markLength = wide ? 2 : utf8Mark ? 3 : 0;
  // A byte-order mark alone before the marker is not text. A wide file at position 2 counts only
  // with FF FE present, and an 8-bit file at position 3 only with the UTF-8 mark.
  const bool onlyMark = position == 0 || (size_t(position) == markLength && (wide ? utf16Mark : utf8Mark));
  if (!onlyMark) {
    bool keys = false;
    size_t lineStart = 0;
    // Going up to before.size() also closes the last line, which has no break after it. CR LF
    // leaves an empty line between the two, and the non-empty test skips it.
    for (size_t i = 0; i <= before.size(); ++i) {
      if (i < before.size() && !IsBreak(before[i])) continue;
      std::u16string_view line(before.data() + lineStart, i - lineStart);
      // A line before the marker that starts with a letter and holds a blank, tab or comma looks
      // like a key line; such a line turns the finding into an error.
      if (!line.empty() && IsAsciiLetter(line[0]) &&
          line.find_first_of(u" \t,") != std::u16string_view::npos)
        keys = true;
      lineStart = i + 1;
    }
    if (keys)
      out.push_back({markerLine, Severity::Error,
                     "the start marker stands on line " + std::to_string(markerLine) +
                         ": the keys above it are not read; put ***messages*** on the first line"});
    else
      out.push_back({markerLine, Severity::Warning,
                     "text before the start marker is not read; the marker belongs at the start of the first line"});
  }

  uint32_t length;
  WChar* text = ReadLanguageText(file, position, wide, length);
  if (!text) {
    out.push_back({0, Severity::Error, "the file is too large to read"});
    return check;
  }
  // The buffer is released with std::free on every return from here on.
  std::unique_ptr<WChar, decltype(&std::free)> owned(text, &std::free);
  const char16_t* begin = text;
  const char16_t* firstBreak = begin;
  while (*firstBreak && !IsBreak(*firstBreak)) ++firstBreak;
  std::u16string_view markerRest(begin, size_t(firstBreak - begin));
  // The marker's own line is the first line of the read text. Any character other than those of
  // the marker, blanks and tabs counts as extra text.
  if (markerRest.find_first_not_of(u"*messages \t") != std::u16string_view::npos)
    out.push_back({markerLine, Severity::Warning, "the rest of the marker's line is not read"});

  // Line numbers of positions in the text, counted as the file's.
  std::vector<const char16_t*> lineStarts{begin};
  for (const char16_t* p = begin; *p; ++p)
    if (*p == u'\n' || (*p == u'\r' && p[1] != u'\n')) lineStarts.push_back(p + 1);
  auto lineOf = [&](const char16_t* at) {
    // upper_bound counts the line starts at or before the pointer. A pointer in the third line of
    // the text gives index 2, which is markerLine + 2 in the file.
    return markerLine + int(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin()) - 1;
  };

  LanguageFile store;
  Collector seen;
  store.LoadText(text, length, &seen);
  check.rightToLeft = store.IsRightToLeft();
  check.entries = int(seen.entries.size());

  std::map<std::string, const StringKeyRow*> table;
  std::set<std::string> knownDialogs;
  for (const auto& row : StringKeyTable()) {
    table[row.key] = &row;
    // The known dialogs are the $NAME parts of the table's keys. The std::set keeps them sorted,
    // and so dialogList too.
    if (!DialogOf(row.key).empty()) knownDialogs.insert(std::string(DialogOf(row.key)));
  }
  std::string dialogList;
  for (const auto& d : knownDialogs) dialogList += (dialogList.empty() ? "" : ", ") + d;

  // Entries whose full key starts with one of these prefixes are skipped below, so a bad section
  // gives one finding rather than one per entry.
  std::set<std::string> unknownSections;  // key prefixes already reported as a whole
  for (const Section& s : seen.sections) {
    const int line = lineOf(s.line);
    const std::string word = sim::Utf8(s.word);
    switch (s.kind) {
      case LanguageSection::Dialog:
        if (!knownDialogs.count(word)) {
          unknownSections.insert("$" + word + ":");
          std::string hint;
          for (const auto& d : knownDialogs)
            if (SameNoCase(d, word)) hint = " (names are case-sensitive: " + d + ")";
          out.push_back({line, Severity::Error, "unknown dialog " + Quoted(word) + hint +
                                                    ": its entries are not used; the dialogs are " + dialogList});
        }
        break;
      case LanguageSection::Menu:
        unknownSections.insert("@" + word + ":");
        out.push_back({line, Severity::Warning, "this tool has no menus: the entries of MENU " + Quoted(word) + " are not used"});
        break;
      case LanguageSection::Direction:
        // Direction words other than RTL in any case give no finding.
        if (word == "RTL")
          out.push_back({line, Severity::Note, "the language reads right to left"});
        else if (SameNoCase(word, "RTL"))
          out.push_back({line, Severity::Warning, "only RTL in capitals makes the language read right to left; " +
                                                      Quoted(word) + " makes it read left to right"});
        break;
      case LanguageSection::Unknown:
        out.push_back({line, Severity::Warning,
                       "unknown section line, not read: sections are :STRINGS, :DIALOG <name> and :DIRECTION RTL, "
                       "in capitals"});
        break;
      case LanguageSection::Strings:
        break;
    }
  }
  for (const char16_t* line : seen.ignored)
    out.push_back({lineOf(line), Severity::Error,
                   "no space, tab or comma after the key within its first 99 characters: the line is not read"});

  // A key line indented by mistake reads as a comment.
  std::set<std::string> itemNames;
  for (const auto& [key, row] : table) itemNames.insert(std::string(ItemOf(key)));
  // Starting at 1 leaves out the marker's own line.
  for (size_t i = 1; i < lineStarts.size(); ++i) {
    const char16_t* p = lineStarts[i];
    if (*p != u' ' && *p != u'\t') continue;
    while (*p == u' ' || *p == u'\t') ++p;
    std::string name;
    while (*p > u' ' && *p < 0x80 && *p != u',') name += char(*p++);
    // For "  IDOK, OK" the name is IDOK; a warning follows only if some table key ends in ":IDOK".
    if ((*p == u' ' || *p == u'\t' || *p == u',') && itemNames.count(name))
      out.push_back({lineOf(lineStarts[i]), Severity::Warning,
                     "the key " + name + " is indented, so the line is read as a comment; start it at the line's beginning"});
  }

  // Each known key maps to the first line it is given on. This serves the duplicate report and the
  // missing keys at the end.
  std::map<std::string, int> firstLine;
  std::map<std::string, int> scale;  // dialog name to the horizontal per cent of its SIZE
  for (const Entry& e : seen.entries) {
    const int line = lineOf(e.line);
    bool reported = false;
    for (const auto& prefix : unknownSections) reported |= HasPrefix(e.key, prefix);
    if (reported) continue;
    auto row = table.find(e.key);
    if (row == table.end()) {
      std::string hint;
      for (const auto& [key, r] : table)
        if (SameNoCase(key, e.key)) hint = " (keys are case-sensitive: " + key + ")";
      if (hint.empty() && e.key.size() > kLanguageKeyBytes) hint = " (longer than any key of the table)";
      // For "s:IDOK" when the table holds "$SETUPDLG:IDOK", the hint points to :DIALOG SETUPDLG;
      // the last such key in the table wins.
      if (hint.empty() && HasPrefix(e.key, "s:"))
        for (const auto& [key, r] : table)
          if (ItemOf(key) == ItemOf(e.key) && !DialogOf(key).empty()) hint = " (it belongs after :DIALOG " + std::string(DialogOf(key)) + ")";
      out.push_back({line, Severity::Error, "unknown key " + Quoted(e.key) + hint + ": the tool never reads it"});
      continue;
    }
    // emplace keeps the first line, so at->second names the earlier occurrence when the key comes
    // again.
    auto [at, first] = firstLine.emplace(e.key, line);
    if (!first) {
      out.push_back({line, Severity::Error, e.key + " is given twice (also on line " + std::to_string(at->second) +
                                                "): which of the two the tool shows is not defined"});
    }
    if (e.value.empty())
      out.push_back({line, Severity::Warning, e.key + " is empty: its text will be blank"});
    for (const auto& escape : ControlEscapesInPaths(e.written)) {
      char16_t c = escape[1];
      std::string what = c == u'n' ? "a line break" : c == u'r' ? "a carriage return" : "a tab";
      // Each finding reads "\n in <run>": the first two characters are the escape, the run starts
      // after the four characters " in " at offset 6, and offset 1 is the escape letter.
      out.push_back({line, Severity::Warning,
                     Quoted(escape.substr(0, 2)) + " in the path " + Quoted(escape.substr(6)) + " becomes " + what +
                         "; write a backslash in a path twice (\\\\" + sim::Utf8(escape.substr(1, 1)) + ")"});
    }
    for (const char* key : kFormatKeys)
      if (e.key == key) CheckFormat(e, line, out);
    for (const char* key : kFileNameKeys)
      if (e.key == key) CheckFileName(e, line, out);
    if (e.key == "s:IDS_HOMEURL" && !HasPrefix(sim::Utf8(e.value), "https://") && !HasPrefix(sim::Utf8(e.value), "http://"))
      out.push_back({line, Severity::Warning, "s:IDS_HOMEURL is opened as the home page's address; it should begin with https://"});
    if (ItemOf(e.key) == "SIZE") {
      int sx = 0, sy = 0;
      bool applies = ParseDialogScale(reinterpret_cast<const WChar*>(e.value.c_str()), sx, sy);
      // Only a scale that applies is recorded, by its horizontal percentage. When it does not
      // apply, sx and sy both at 100 are reported as a no-op and anything else as unreadable.
      if (applies)
        scale[std::string(DialogOf(e.key))] = sx;
      else if (sx == 100 && sy == 100)
        out.push_back({line, Severity::Warning, e.key + " 100*100 changes nothing"});
      else
        out.push_back({line, Severity::Error, e.key + " " + Quoted(e.value) +
                                                  " is ignored: it takes two percentages above 0 joined by an "
                                                  "asterisk, horizontal first, as in 120*100"});
    }
  }

  // Whether control texts fit, now that every SIZE is known.
  for (const Entry& e : seen.entries) {
    auto row = table.find(e.key);
    // Keys outside the table are skipped, and so are those of unknown dialogs, which are not in
    // the table either. Keys without a dialog are skipped too.
    if (row == table.end() || DialogOf(e.key).empty()) continue;
    const std::string dialog(DialogOf(e.key));
    auto scaled = scale.find(dialog);
    // A dialog without an applied SIZE is measured at 100 per cent.
    const int percent = scaled == scale.end() ? 100 : scaled->second;
    int room = 0;
    // Rows with id 0 name no control; of them only the caption has room to measure, the dialog's
    // scaled width. For cx 200 at 120 per cent that is 240 - 40 = 200.
    if (row->second->id == 0) {
      if (ItemOf(e.key) != "CAPTION") continue;
      const sim::DialogTemplate* d = FindDialog(dialogs, dialog);
      if (!d) continue;
      room = d->cx * percent / 100 - 40;  // the icon and the close box share the title bar
    } else {
      const sim::ControlTemplate* c = FindControl(dialogs, dialog, int(row->second->id));
      if (!c) continue;
      room = TextRoomInDialogUnits(*c, percent);
    }
    const int width = TextWidthInDialogUnits(e.value);
    // Every entry of a checked key is measured, duplicates included.
    if (width > room) {
      std::string advice = scaled == scale.end() ? "shorten it or widen the dialog with a SIZE entry"
                                                 : "shorten it or widen the dialog further in its SIZE entry";
      out.push_back({lineOf(e.line), Severity::Warning,
                     e.key + " " + Quoted(e.value) + " is about " + std::to_string(width) +
                         " dialog units wide, but its control has room for " + std::to_string(room) + ": " + advice});
    }
  }

  if (seen.entries.empty()) out.push_back({0, Severity::Error, "the file holds no entries"});
  std::vector<std::string> missing;
  for (const auto& row : StringKeyTable()) {
    // SIZE keys are optional and are never reported as missing.
    if (firstLine.count(row.key) || ItemOf(row.key) == "SIZE") continue;
    missing.push_back(row.key);
  }
  // A file with no entries already has its error, so no key-by-key list follows.
  if (!seen.entries.empty())
    for (const auto& key : missing)
      out.push_back({0, Severity::Warning, key + " is missing: the built-in English text is shown"});

  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return check;
}
