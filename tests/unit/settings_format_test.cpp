// The lines of the settings file, read and written.
#include "settings/settings_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/settings_file_bytes.h"
#include "support/text.h"

namespace {
// Builds an entry that points into the two views instead of copying them, with the sizes cut to
// uint32_t and the three trailing flags false. The literals passed here live as long as the
// program, so the pointers stay valid.
SettingsEntry Make(std::u16string_view name, std::u16string_view text, SettingsKind kind) {
  return {name.data(), text.data(), uint32_t(name.size()), uint32_t(text.size()), kind, false, false, false};
}
}  // namespace

// Traced from the cases: a leading quote makes a String and drops that quote plus one closing
// quote if there is one, so N="" followed by a third quote keeps the middle quote. bin: makes
// Binary only outside quotes, and spaces around = stay in both name and text.
TEST(SettingsFormat, Lines) {
  struct Case {
    std::u16string_view line;
    bool entry;
    std::u16string_view name, text;
    SettingsKind kind;
  } cases[] = {
      {u"HKCU\\Setup\\ShellExt=1", true, u"HKCU\\Setup\\ShellExt", u"1", SettingsKind::Plain},
      {u"a=", true, u"a", u"", SettingsKind::Plain},
      {u"Z = y", true, u"Z ", u" y", SettingsKind::Plain},
      {u"N=\"\"\"", true, u"N", u"\"", SettingsKind::String},
      {u"N=\"x", true, u"N", u"x", SettingsKind::String},
      {u"N=\"", true, u"N", u"", SettingsKind::String},
      {u"N=\"bin:1\"", true, u"N", u"bin:1", SettingsKind::String},
      {u"N=bin:", true, u"N", u"", SettingsKind::Binary},
      {u"N=bin:\"x\"", true, u"N", u"\"x\"", SettingsKind::Binary},
      {u"N=x\"", true, u"N", u"x\"", SettingsKind::Plain},
      {u"[Section]", false},
      {u";N=1", false},
      {u"1=1", false},
      {u"\u00C4=1", false},  // letters beyond ASCII do not begin an entry
      {u"N", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    SettingsLine out{};
    // Printing the line in UTF-8 shows which case failed, and ASSERT stops at the first wrong
    // decision about whether a line is an entry.
    ASSERT_EQ(ParseSettingsLine(c.line, out), c.entry) << Utf8(c.line);
    if (!c.entry) continue;
    EXPECT_EQ(out.name, c.name) << Utf8(c.line);
    EXPECT_EQ(out.text, c.text) << Utf8(c.line);
    EXPECT_EQ(out.kind, c.kind) << Utf8(c.line);
  }
}

TEST(SettingsFormat, PiecesAreWholeLinesThatMakeTheSameBytes) {
  std::vector<SettingsEntry> entries = {Make(u"Global\\AppData", u"1", SettingsKind::Plain),
                                        Make(u"HKCU\\A", u"say \"x\"", SettingsKind::String),
                                        Make(u"HKCU\\B", u"00FF", SettingsKind::Binary),
                                        Make(u"HKLM\\\u00E9", u"", SettingsKind::String)};
  std::vector<const SettingsEntry*> order;
  for (const auto& e : entries) order.push_back(&e);
  const std::string whole = Utf16Le(u"Global\\AppData=1\r\nHKCU\\A=\"say \"x\"\"\r\nHKCU\\B=bin:00FF\r\nHKLM\\\u00E9=\"\"\r\n");
  // The first line is 18 code units, which is 36 bytes, so sizes 1 and 30 fall below it and 36
  // equals it, while 1000 holds the whole file. Every size must still give whole lines that join
  // into the same bytes.
  for (size_t pieceBytes : {1, 30, 36, 1000}) {
    std::vector<std::string> pieces;
    EXPECT_TRUE(FormatSettingsFile(order, pieceBytes, [&](std::string_view bytes) {
      pieces.emplace_back(bytes);
      return true;
    }));
    std::string all;
    for (const auto& p : pieces) {
      // This is CR LF in UTF-16LE. The length is given explicitly because the literal holds zero
      // bytes.
      EXPECT_TRUE(p.ends_with(std::string("\r\0\n\0", 4))) << pieceBytes;
      all += p;
    }
    EXPECT_TRUE(all == whole) << pieceBytes;
  }
  int calls = 0;
  // The sink refuses the second piece. With size 1 more pieces would otherwise follow, so the
  // false result and a count of two show that formatting stops at the refusal.
  EXPECT_FALSE(FormatSettingsFile(order, 1, [&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2) << "nothing more is formatted once a piece is refused";
  std::string empty;
  EXPECT_TRUE(FormatSettingsFile({}, 1000, [&](std::string_view bytes) {
    empty += bytes;
    return true;
  }));
  // With no entries, only the byte order mark FF FE is written.
  EXPECT_EQ(empty, "\xFF\xFE");
}
