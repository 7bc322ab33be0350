#include "lang/language_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lang/string_key_table.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
const std::u16string kMarkerLine = u"*** messages ***\r\n";

// The value stored under `key`, or "<none>".
std::u16string ValueOf(const LanguageFile& store, const char* key) {
  static WChar out[kLanguageValueChars + 1];
  return store.GetText(key, out, std::size(out)) ? std::u16string(out) : u"<none>";
}

struct LanguageText : FreshProcess {
  LanguageFile store;
  void Parse(const std::u16string& body) { ASSERT_TRUE(store.LoadText((kMarkerLine + body).c_str())); }
};
}  // namespace

TEST_F(LanguageText, KeysTakeThePrefixOfTheirSection) {
  struct Case {
    std::u16string body;
    const char* key;
    std::u16string value;
  } cases[] = {
      {u"IDS_UNINSTTITLE Uninstall", "s:IDS_UNINSTTITLE", u"Uninstall"},
      {u":DIALOG SETUPDLG\r\nIDC_ASSOC7Z, \"7-Zip archives\"", "$SETUPDLG:IDC_ASSOC7Z", u"7-Zip archives"},
      {u":MENU MAINMENU\nIDM_OPEN Open", "@MAINMENU:IDM_OPEN", u"Open"},
      {u":DIALOG X\n:STRINGS\nIDS_A a", "s:IDS_A", u"a"},
      {u":DIALOG\t TABBED\tlater words\nK v", "$TABBED:K", u"v"},
      {u":DIALOG X\n:MENU M\nK v", "@M:K", u"v"},
      {u":DIALOG X\n:DIRECTION RTL\nK v", "$X:K", u"v"},   // the direction keeps the prefix
      {u":DIALOGX Y\nK v", "s:K", u"v"},                     // a word must end at a blank
      {u":dialog X\nK v", "s:K", u"v"},                      // section words are case-sensitive
      {u":OTHER X\nK v", "s:K", u"v"},
      {u":DIALOG\nK v", "$:K", u"v"},                        // no name at all
      {u":DIALOG X\r:STRINGS extra words\rK v", "s:K", u"v"},
      {u":DIALOG D\u00C4\nK v", "$D\xC4:K", u"v"},         // names are in the ANSI code page
      {u"IDS_\u00E9 v", "s:IDS_\xE9", u"v"},
      {u"IDS_\u4E2D v", "s:IDS_?", u"v"},                    // no ANSI character for it
  };
  for (const auto& c : cases) {
    LanguageFile store;
    ASSERT_TRUE(store.LoadText((kMarkerLine + c.body).c_str()));
    EXPECT_EQ(ValueOf(store, c.key), c.value) << Utf8(c.body);
    EXPECT_EQ(store.Entries.Count, 1u) << Utf8(c.body);
  }
}

TEST_F(LanguageText, NamesUseTheMachinesAnsiCodePage) {
  sim::machine().ansiCodePage = 1251;
  Parse(u":DIALOG \u0414\nIDS_\u0416 v");
  EXPECT_EQ(ValueOf(store, "$\xC4:IDS_\xC6"), u"v");
}

TEST_F(LanguageText, Values) {
  struct Case {
    std::u16string line;
    std::u16string value;
  } cases[] = {
      {u"K   spaced  value  \t", u"spaced  value"},
      {u"K\tv", u"v"},
      {u"K,v", u"v"},
      {u"K ,v", u",v"},  // the first separator ends the name, a comma after it is text
      {u"K \"  quoted  \"  \t", u"  quoted  "},
      {u"K \"a\\\"\"", u"a\""},          // escaped quote before the closing quote stays
      {u"K a\\\"", u"a"},                // unquoted, the escaped quote at the end goes
      {u"K \"a\"  b", u"a\"  b"},        // only a quote at the very end closes
      {u"K a\\tb\\nc\\rd\\\\e\\\"f", u"a\tb\nc\rd\\e\"f"},
      {u"K C:\\new\\folder\\x", u"C:\new\\folder\\x"},  // a folder starting with n becomes LF
      {u"K \\\\n", u"\\n"},
      {u"K a\\", u"a\\"},                // a backslash at the end of the text
      {u"K ", u""},
      {u"K \"", u""},
      {u"K \"\"", u""},
      {u"K a\\t", u"a"},                 // an escaped tab at the end is a trailing blank
      {u"K \u00E4\u20AC", u"\u00E4\u20AC"},
  };
  for (const auto& c : cases) {
    LanguageFile store;
    ASSERT_TRUE(store.LoadText((kMarkerLine + c.line + u"\r\nNEXT next").c_str()));
    EXPECT_EQ(ValueOf(store, "s:K"), c.value) << Utf8(c.line);
    EXPECT_EQ(ValueOf(store, "s:NEXT"), u"next") << Utf8(c.line);
  }
}

TEST_F(LanguageText, LinesWithoutEntries) {
  const std::u16string ignored[] = {
      u"K",       u"Key=value", u"1K v",  u";K v",    u"#K v",  u" K v", u"\tK v",
      u"\"K\" v", u"",          u":K v", u"_K v",    u"\u00C4K v",
  };
  for (const auto& line : ignored) {
    LanguageFile store;
    ASSERT_TRUE(store.LoadText((kMarkerLine + line + u"\nK2 kept").c_str()));
    EXPECT_EQ(store.Entries.Count, 1u) << Utf8(line);
    EXPECT_EQ(ValueOf(store, "s:K2"), u"kept") << Utf8(line);
  }
}

TEST_F(LanguageText, TheMarkerLineHoldsNoEntry) {
  ASSERT_TRUE(store.LoadText(u"IDS_A first\nIDS_B second"));
  EXPECT_EQ(ValueOf(store, "s:IDS_A"), u"<none>");
  EXPECT_EQ(ValueOf(store, "s:IDS_B"), u"second");
}

TEST_F(LanguageText, EveryLineEndWorks) {
  Parse(u"A 1\rB 2\nC 3\r\nD 4\n\r\n\rE \"5\"");
  const char* keys[] = {"s:A", "s:B", "s:C", "s:D", "s:E"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ValueOf(store, keys[i]), std::u16string(1, u'1' + i));
  EXPECT_EQ(store.Entries.Count, 5u);
}

TEST_F(LanguageText, ANulEndsTheText) {
  std::u16string text = kMarkerLine + u"A a";
  text += u'\0';
  text += u"\nB b";
  ASSERT_TRUE(store.LoadText(text.c_str()));
  EXPECT_EQ(ValueOf(store, "s:A"), u"a");
  EXPECT_EQ(ValueOf(store, "s:B"), u"<none>");
  // Also when the length given runs past it, as a decoded file's does.
  LanguageFile counted;
  ASSERT_TRUE(counted.LoadText(text.c_str(), text.size()));
  EXPECT_EQ(ValueOf(counted, "s:A"), u"a");
  EXPECT_EQ(ValueOf(counted, "s:B"), u"<none>");
}

// Runs of plain text are scanned several characters at a time: values of every length up to a
// few such steps, with an escape at every place, at the end of the text and before a line end.
TEST_F(LanguageText, ValuesEndAtEveryPlace) {
  for (size_t length = 0; length <= 12; ++length) {
    for (size_t escape = 0; escape <= length; ++escape) {
      std::u16string written, value;
      for (size_t i = 0; i < length; ++i) {
        written += i == escape ? u"\\n" : std::u16string(1, char16_t(u'a' + i));
        value += i == escape ? u'\n' : char16_t(u'a' + i);
      }
      for (const char16_t* after : {u"", u"\r\nNEXT next", u"\nNEXT next"}) {
        const std::u16string text = kMarkerLine + u"K " + written + after;
        for (bool counted : {false, true}) {
          LanguageFile store;
          ASSERT_TRUE(counted ? store.LoadText(text.c_str(), text.size()) : store.LoadText(text.c_str()));
          EXPECT_EQ(ValueOf(store, "s:K"), value) << Utf8(text);
          EXPECT_EQ(store.Entries.Count, *after ? 2u : 1u) << Utf8(text);
        }
      }
    }
  }
}

// Names are scanned several characters at a step: whatever place of a step the name's end, a
// character at or below the comma that ends no name, or one beyond ASCII falls on, the key is
// the same.
TEST_F(LanguageText, NamesEndWhereverAStepBreaks) {
  const char16_t inside[] = u"ab!#+\x01\"z";
  for (size_t length = 1; length <= 40; ++length) {
    std::u16string name = u"N";
    for (size_t i = 1; i < length; ++i) name += inside[i % (std::size(inside) - 1)];
    const std::string ansi(name.begin(), name.end());
    for (const char16_t* separator : {u" ", u"\t", u","}) {
      struct Case {
        std::u16string line;
        std::string key;
      } cases[] = {
          {name + separator + u"\u00E9\u4E2D value", "s:" + ansi},  // beyond ASCII right after the name
          {name + u"\u00E9" + separator + u"\u00E9\u4E2D value", "s:" + ansi + "\xE9"},
      };
      for (const auto& c : cases) {
        LanguageFile store;
        ASSERT_TRUE(store.LoadText((kMarkerLine + c.line).c_str()));
        EXPECT_EQ(ValueOf(store, c.key.c_str()), u"\u00E9\u4E2D value") << Utf8(c.line);
        EXPECT_EQ(store.Entries.Count, 1u) << Utf8(c.line);
      }
    }
  }
}

TEST_F(LanguageText, LongKeysAreCutTo49Bytes) {
  // The name may run up to the 99th character of its line, and no further.
  std::u16string name98(98, u'N');
  Parse(name98 + u" long\n" + std::u16string(99, u'M') + u" too long");
  EXPECT_EQ(store.Entries.Count, 1u);
  std::string cut = "s:" + std::string(47, 'N');
  EXPECT_EQ(std::strlen(store.Entries[0].key), 49u);
  EXPECT_EQ(ValueOf(store, cut.c_str()), u"long");
  EXPECT_EQ(ValueOf(store, ("s:" + std::string(98, 'N')).c_str()), u"<none>");
}

TEST_F(LanguageText, HashesComeFromTheKeyTable) {
  Parse(u"IDS_UNINSTTITLE a\nIDS_UNINSTTITLEX b\n:DIALOG SETUPCONTEXTITEMS\n"
        u"IDC_CONTEXTTOPEXTRACTSEPARATE c\nIDC_CONTEXTTOPEXTRACTSEPARATEAB d");
  ASSERT_EQ(store.Entries.Count, 4u);
  EXPECT_EQ(store.Entries[0].hash, HashKey("s:IDS_UNINSTTITLE"));
  EXPECT_EQ(store.Entries[1].hash, 0u);
  EXPECT_EQ(store.Entries[2].hash, HashKey("$SETUPCONTEXTITEMS:IDC_CONTEXTTOPEXTRACTSEPARATE"));
  EXPECT_EQ(std::string(store.Entries[3].key), "$SETUPCONTEXTITEMS:IDC_CONTEXTTOPEXTRACTSEPARATEA");
  EXPECT_EQ(store.Entries[3].hash, 0u);
  // The hash index orders the entries by hash.
  for (uint32_t i = 1; i < store.EntryHashIndex.Count; ++i)
    EXPECT_LE(store.Entries[store.EntryHashIndex[i - 1]].hash, store.Entries[store.EntryHashIndex[i]].hash);
}

TEST_F(LanguageText, DirectionLinesSetAndClearTheFlag) {
  struct Case {
    std::u16string lines;
    bool rtl;
  } cases[] = {
      {u":DIRECTION RTL", true},
      {u":DIRECTION \t RTL trailing words", true},
      {u":DIRECTION RTL\n:DIRECTION rtl", false},
      {u":DIRECTION RTL\n:DIRECTION LTR", false},
      {u":DIRECTION RTL\n:DIRECTION", false},
      {u":DIRECTION RTLX", false},
      {u":DIRECTION RTL\n:DIRECTIONS LTR", true},  // not a direction line
      {u"", false},
  };
  for (const auto& c : cases) {
    LanguageFile store;
    ASSERT_TRUE(store.LoadText((kMarkerLine + c.lines).c_str()));
    EXPECT_EQ(store.IsRightToLeft(), c.rtl) << Utf8(c.lines);
  }
}

TEST_F(LanguageText, LongValuesKeepTheirFirst65536Characters) {
  std::u16string big(70000, u'x');
  Parse(u"A " + big + u"\nB \"" + big + u"\"\nC after");
  EXPECT_EQ(ValueOf(store, "s:A"), std::u16string(65536, u'x'));
  // The closing quote lay beyond the cut, so only the opening one goes.
  EXPECT_EQ(ValueOf(store, "s:B"), std::u16string(65535, u'x'));
  EXPECT_EQ(ValueOf(store, "s:C"), u"after");
}

TEST_F(LanguageText, TheValueLimitHoldsAtTheEndOfTheText) {
  const std::u16string x(65535, u'x');
  struct Case {
    std::u16string written;
    std::u16string value;
  } cases[] = {
      {x + u"y", x + u"y"},           // exactly the limit
      {x + u"yz", x + u"y"},
      {x + u"\\n", x + u"\n"},       // an escape that takes the last place
      {x + u"y\\n", x + u"y"},        // and one past it
      {x + u"\\", x + u"\\"},       // a lone backslash in the last place
      {u"\\n\\t" + x + u"yz", u"\n\t" + x.substr(1)},  // escapes first: the text runs on past the limit
  };
  for (const auto& c : cases) {
    for (const char16_t* after : {u"", u"\nNEXT next"}) {
      LanguageFile store;
      const std::u16string text = kMarkerLine + u"K " + c.written + after;
      ASSERT_TRUE(store.LoadText(text.c_str(), text.size()));
      EXPECT_EQ(ValueOf(store, "s:K"), c.value) << c.written.size();
      EXPECT_EQ(ValueOf(store, "s:NEXT"), *after ? u"next" : u"<none>");
    }
  }
}

TEST_F(LanguageText, ALoadWithoutRoomForItsValuesLeavesTheStoreAsItWas) {
  Parse(u":DIRECTION RTL\nA kept");
  const std::u16string text = kMarkerLine + u"B other";
  // Room for the values of a text of this length is more than the heap has.
  EXPECT_FALSE(store.LoadText(text.c_str(), SIZE_MAX / 4));
  EXPECT_FALSE(store.LoadText(text.c_str(), SIZE_MAX));
  EXPECT_EQ(ValueOf(store, "s:A"), u"kept");
  EXPECT_EQ(ValueOf(store, "s:B"), u"<none>");
  EXPECT_TRUE(store.IsRightToLeft());
}

TEST_F(LanguageText, DuplicateKeysAreAllKept) {
  Parse(u"A one\nA two\nB three");
  EXPECT_EQ(store.Entries.Count, 3u);
  std::u16string a = ValueOf(store, "s:A");
  EXPECT_TRUE(a == u"one" || a == u"two") << Utf8(a);
  EXPECT_EQ(ValueOf(store, "s:B"), u"three");
}

TEST_F(LanguageText, GetTextCutsToTheCapacity) {
  Parse(u"A abcdef");
  WChar out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_TRUE(store.GetText("s:A", out, 4));
  EXPECT_EQ(Text(out), u"abc");
  WChar untouched = u'#';
  EXPECT_TRUE(store.GetText("s:A", &untouched, 0));
  EXPECT_EQ(untouched, u'#');
  EXPECT_FALSE(store.GetText("s:", out, 4));
  EXPECT_FALSE(store.GetText("s:AB", out, 4));
}

TEST_F(LanguageText, ANewLoadReplacesTheEntries) {
  Parse(u"A first");
  Parse(u"B second");
  EXPECT_EQ(store.Entries.Count, 1u);
  EXPECT_EQ(ValueOf(store, "s:A"), u"<none>");
  EXPECT_EQ(ValueOf(store, "s:B"), u"second");
}

TEST_F(LanguageText, NothingIsFoundBeforeALoad) {
  char key[80] = "untouched";
  WChar out[16];
  EXPECT_FALSE(store.GetKeyById(5101, kLanguageString, nullptr, key, sizeof key));
  EXPECT_STREQ(key, "untouched");
  EXPECT_FALSE(store.GetText("s:IDS_UNINSTTITLE", out, 16));
  EXPECT_FALSE(store.GetTextById(5101, out, 16, kLanguageString, nullptr));
  // A file without entries is no better.
  Parse(u"; only a comment");
  EXPECT_FALSE(store.GetKeyById(5101, kLanguageString, nullptr, key, sizeof key));
}

// Keys of the key table and other keys between them, each twice, in reverse order: both indexes
// come out in order and every key finds an entry with its own value.
TEST_F(LanguageText, TableKeysAndOtherKeysAreIndexedTogether) {
  std::u16string text;
  std::vector<std::string> keys;
  auto rows = StringKeyTable();
  for (size_t i = rows.size(); i-- > 0;) {
    std::string key = rows[i].key;
    ASSERT_LT(key.size(), kLanguageKeyBytes) << key;  // table keys are never cut
    size_t colon = key.find(':');
    std::string prefix = key.substr(0, colon), name = key.substr(colon + 1);
    std::string section = prefix == "s" ? ":STRINGS" : ":DIALOG " + prefix.substr(1);
    for (const std::string& n : {name, name + "0", name.substr(0, name.size() - 1), name}) {
      text += std::u16string(section.begin(), section.end()) + u"\n";
      std::string line = n + " v" + prefix + ":" + n;
      text += std::u16string(line.begin(), line.end()) + u"\n";
      keys.push_back(prefix + ":" + n);
    }
  }
  Parse(text);
  ASSERT_EQ(store.Entries.Count, keys.size());
  for (uint32_t i = 1; i < store.Entries.Count; ++i) {
    EXPECT_LE(std::strcmp(store.Entries[store.EntryKeyIndex[i - 1]].key, store.Entries[store.EntryKeyIndex[i]].key), 0);
    EXPECT_LE(store.Entries[store.EntryHashIndex[i - 1]].hash, store.Entries[store.EntryHashIndex[i]].hash);
  }
  for (const std::string& key : keys) {
    std::u16string expected = u"v" + std::u16string(key.begin(), key.end());
    EXPECT_EQ(ValueOf(store, key.c_str()), expected);
    uint32_t hash = 0;
    for (const auto& row : rows)
      if (key == row.key) hash = row.hash;
    EXPECT_EQ(store.FindKeyHash(key.c_str()), hash) << key;
  }
}

TEST_F(LanguageText, EveryTableRowIsFoundById) {
  Parse(u"ANY entry");
  for (const auto& row : StringKeyTable()) {
    if (row.id == 0) continue;  // SIZE and CAPTION share id 0; they are read by key
    std::string key = row.key;
    std::string prefix = key.substr(0, key.find(':'));
    int kind = prefix == "s" ? kLanguageString : kLanguageDialog;
    std::u16string name(prefix.begin() + 1, prefix.end());
    char out[80] = {};
    ASSERT_TRUE(store.GetKeyById(row.id, kind, name.c_str(), out, sizeof out)) << row.key;
    EXPECT_EQ(std::string(out), key);
  }
  char out[80];
  EXPECT_FALSE(store.GetKeyById(5117, kLanguageString, nullptr, out, sizeof out));
  EXPECT_FALSE(store.GetKeyById(5102, kLanguageDialog, u"DONEDLG", out, sizeof out));
  EXPECT_FALSE(store.GetKeyById(5106, kLanguageDialog, u"SETUPDL", out, sizeof out));
  EXPECT_FALSE(store.GetKeyById(5106, kLanguageMenu, u"SETUPDLG", out, sizeof out));
  EXPECT_FALSE(store.GetKeyById(5101, 3, nullptr, out, sizeof out));
  ASSERT_TRUE(store.GetKeyById(5106, kLanguageDialog, u"SETUPDLG", out, 6));
  EXPECT_STREQ(out, "$SETU");
}

TEST_F(LanguageText, TextsById) {
  Parse(u"IDS_UNINSTTITLE Remove Norvex\n:DIALOG DONEDLG\nIDC_THANKS \"Thank you!\"\n"
        u":DIALOG SETUPCONTEXTITEMS\nIDOK Fine");
  WChar out[64];
  ASSERT_TRUE(store.GetTextById(5101, out, 64, kLanguageString, nullptr));
  EXPECT_EQ(Text(out), u"Remove Norvex");
  ASSERT_TRUE(store.GetTextById(5109, out, 64, kLanguageDialog, u"DONEDLG"));
  EXPECT_EQ(Text(out), u"Thank you!");
  ASSERT_TRUE(store.GetTextById(1, out, 64, kLanguageDialog, u"SETUPCONTEXTITEMS"));
  EXPECT_EQ(Text(out), u"Fine");
  EXPECT_FALSE(store.GetTextById(1, out, 64, kLanguageDialog, u"DONEDLG"));   // no such entry
  EXPECT_FALSE(store.GetTextById(5109, out, 64, kLanguageDialog, u"SETUPDLG"));
  EXPECT_FALSE(store.GetTextById(5102, out, 64, kLanguageString, nullptr));
}

TEST_F(LanguageText, ClearEmptiesTheStore) {
  Parse(u":DIRECTION RTL\nA a");
  store.Clear();
  EXPECT_EQ(ValueOf(store, "s:A"), u"<none>");
  EXPECT_FALSE(store.IsRightToLeft());
  EXPECT_EQ(store.Entries.Count, 0u);
  EXPECT_EQ(store.KeyStorage.Blocks.Count, 0u);
  EXPECT_EQ(store.Values, nullptr);
}

// Arbitrary text must parse without reading or writing out of bounds (run it under the
// sanitizers), and whatever it yields keeps to the store's limits.
TEST_F(LanguageText, ArbitraryTextKeepsToTheLimits) {
  const char16_t alphabet[] = u"ab \t,\\\"nrt:\r\nSTRINGDIALOGMENUDIRECTIONRTL\u00E4\u4E2D;1";
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    size_t length = random() % (round < 290 ? 400 : 200000);
    for (size_t i = 0; i < length; ++i) {
      auto pick = random() % 40;
      text += pick < 36 ? alphabet[random() % (std::size(alphabet) - 1)] : char16_t(random() % 0xFFFF + 1);
    }
    LanguageFile store;
    ASSERT_TRUE(store.LoadText(text.c_str()));
    for (uint32_t i = 0; i < store.Entries.Count; ++i) {
      EXPECT_LE(std::strlen(store.Entries[i].key), kLanguageKeyBytes);
      EXPECT_LE(Text(store.Entries[i].value).size(), kLanguageValueChars);
    }
    for (uint32_t i = 1; i < store.EntryKeyIndex.Count; ++i)
      EXPECT_LE(std::strcmp(store.Entries[store.EntryKeyIndex[i - 1]].key,
                            store.Entries[store.EntryKeyIndex[i]].key), 0);
  }
}

TEST_F(LanguageText, StringLookupPrefersTheLanguageFile) {
  sim::machine().modules[0].strings = {{5101, u"Built-in title"}, {5102, u"Built-in help"}};
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  ASSERT_TRUE(Language().LoadText((kMarkerLine + u"IDS_UNINSTTITLE \"File title\"").c_str()));
  EXPECT_EQ(Text(GetString(5101)), u"File title");
  EXPECT_EQ(Text(GetString(5102)), u"Built-in help");
}
