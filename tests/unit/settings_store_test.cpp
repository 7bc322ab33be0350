// The settings entries in memory: the first entry of a name is the one used, every entry is kept,
// keys go by name prefix, and the entries come out in name order.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "common/error_handler.h"
#include "support/fresh_process.h"
#include "support/stored_settings.h"
#include "support/text.h"

namespace {

// The entries as a list in the order they came, searched from the front each time: the plain
// model the store must answer like.
struct ListModel {
  // Every entry in the order it arrived, with repeated names kept.
  Entries list;

  // Exact compares whole names. Otherwise any name that begins with wanted matches, so an empty
  // wanted matches every entry.
  static bool Matches(const std::u16string& name, const std::u16string& wanted, bool exact) {
    return exact ? name == wanted : name.starts_with(wanted);
  }
  // Searches from the front, so of several entries with one name the earliest is returned, which
  // is the one the store reads and changes.
  Entry* First(const std::u16string& name) {
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
    return at == list.end() ? nullptr : &*at;
  }
  // Changes the first entry of the name in place, keeping its position and leaving later
  // duplicates as they are. It appends only when the name is new.
  void Set(const std::u16string& name, const std::u16string& text, SettingsKind kind) {
    if (Entry* e = First(name))
      *e = {name, text, kind};
    else
      list.push_back({name, text, kind});
  }
  // Appends even when the name already exists, as AddSettingsEntry does for lines read from the
  // file.
  void Add(const std::u16string& name, const std::u16string& text, SettingsKind kind) {
    list.push_back({name, text, kind});
  }
  // Removes every match, not just the first.
  void Delete(const std::u16string& name, bool exact) {
    std::erase_if(list, [&](const Entry& e) { return Matches(e.name, name, exact); });
  }
  bool Any(const std::u16string& name, bool exact) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return Matches(e.name, name, exact); });
  }
  // Sorted by name; entries of one name keep the order they came in.
  Entries Sorted() const {
    // std::u16string's < compares code units, and the stable sort keeps entries of one name in
    // arrival order, which StoredEntries is compared against.
    Entries sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return sorted;
  }
};

using SettingsStore = FreshProcess;
}  // namespace

TEST_F(SettingsStore, TheFirstEntryOfANameIsTheOneReadAndChanged) {
  ASSERT_TRUE(AddSettingsEntry(u"HKCU\\A", u"1", SettingsKind::Plain));
  ASSERT_TRUE(AddSettingsEntry(u"HKCU\\A", u"2", SettingsKind::String));
  // Of the two entries named HKCU\A, the first one added answers.
  EXPECT_EQ(SettingsGet(u"HKCU\\A"), Text(u"1"));
  SettingsSet(u"HKCU\\A", u"3", SettingsKind::Binary);
  EXPECT_EQ(StoredEntries(), (Entries{{u"HKCU\\A", u"3", SettingsKind::Binary}, {u"HKCU\\A", u"2", SettingsKind::String}}));
  // Names compare case-sensitively and Get takes no prefix, so both lookups find nothing.
  EXPECT_EQ(SettingsGet(u"HKCU\\a"), nullptr);
  EXPECT_EQ(SettingsGet(u"HKCU\\"), nullptr);
  // An exact delete removes both entries of the name.
  SettingsDelete(u"HKCU\\A", true);
  EXPECT_TRUE(StoredEntries().empty());
}

TEST_F(SettingsStore, KeysAreFoundAndDeletedByTheirNamePrefix) {
  // These names surround the prefix HKCU\Setup\. The bare name without its backslash, SetupOld,
  // Setup[ and Setuq sort just before or after the deleted children in code-unit order, because
  // 'O' and '[' come before '\'. The delete must therefore stop exactly at the edges of its range.
  for (const WChar* name : {u"HKCU\\Setup\\", u"HKCU\\Setup\\x", u"HKCU\\Setup\\.zip\\Type", u"HKCU\\Setup",
                            u"HKCU\\SetupOld\\x", u"HKCU\\Setup[\\x", u"HKCU\\Setuq", u"HKLM\\Setup\\x"})
    ASSERT_TRUE(AddSettingsEntry(name, u"", SettingsKind::Plain));
  EXPECT_TRUE(SettingsAny(u"HKCU\\Setup\\", false));
  EXPECT_TRUE(SettingsAny(u"HKCU\\Setup\\.zip\\", false));
  EXPECT_FALSE(SettingsAny(u"HKCU\\Setup\\.gz\\", false));
  // Exact asks for the name itself, and only HKCU\Setup\.zip\Type exists below it.
  EXPECT_FALSE(SettingsAny(u"HKCU\\Setup\\.zip\\", true));
  SettingsDelete(u"HKCU\\Setup\\", false);
  std::vector<std::u16string> names;
  for (const auto& e : StoredEntries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"HKCU\\Setup", u"HKCU\\SetupOld\\x", u"HKCU\\Setup[\\x",
                                                u"HKCU\\Setuq", u"HKLM\\Setup\\x"}));
  SettingsDelete(u"", false);
  EXPECT_TRUE(StoredEntries().empty()) << "the empty prefix takes every entry";
}

TEST_F(SettingsStore, EntriesComeOutInCodeUnitOrder) {
  // The names are set in scrambled order. Uppercase sorts before lowercase. U+1F600 is stored as
  // the surrogates D83D DE00, so it sorts below U+E000 and U+FFFF even though its code point is
  // higher.
  for (const WChar* name : {u"b", u"\u00E4", u"B", u"a", u"\uFFFF", u"A\\", u"A", u"\U0001F600", u"\uE000"})
    SettingsSet(name, u"", SettingsKind::Plain);
  std::vector<std::u16string> names;
  for (const auto& e : StoredEntries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"A\\", u"B", u"a", u"b", u"\u00E4", u"\U0001F600",
                                                u"\uE000", u"\uFFFF"}));
}

TEST_F(SettingsStore, AnswersAsTheListItStandsForWouldOverRandomOperations) {
  // A fixed seed makes every run repeat the same operations.
  std::mt19937 random(20240101);
  // Names of a few letters and backslashes, so that they repeat and begin one another.
  auto name = [&] {
    static const char16_t letters[] = u"AB\\a";
    std::u16string n;
    // Lengths run from 0 to 4, so the empty name occurs too, and as a prefix it matches
    // everything.
    for (int length = int(random() % 5); length > 0; --length) n += letters[random() % 4];
    return n;
  };
  for (int round = 0; round < 50; ++round) {
    ClearSettingsEntries();
    ListModel model;
    // A deque keeps its elements in place as it grows, so the views handed to AddSettingsEntry
    // stay valid. A vector could move them when it reallocates.
    std::deque<std::u16string> kept;  // what the entries added as the file's lines point into
    for (int step = 0; step < 200; ++step) {
      std::u16string n = name(), text = std::u16string(1, char16_t(u'0' + step % 10));
      SettingsKind kind = SettingsKind(random() % 3);
      bool exact = random() % 2 == 0;
      // Each step is one of six choices. Add gets one, Set gets two, Get one and Any one. Delete
      // runs only one time in 24 (one in six, then one in four), so entries pile up.
      switch (random() % 6) {
        case 0:
          ASSERT_TRUE(AddSettingsEntry(kept.emplace_back(n), kept.emplace_back(text), kind));
          model.Add(n, text, kind);
          break;
        case 1:
        case 2:
          SettingsSet(n.c_str(), text.c_str(), kind);
          model.Set(n, text, kind);
          break;
        case 3:
          if (random() % 4 == 0) {
            SettingsDelete(n.c_str(), exact);
            model.Delete(n, exact);
          }
          break;
        case 4: {
          Entry* e = model.First(n);
          EXPECT_EQ(Text(SettingsGet(n.c_str())), e ? e->text : u"") << Utf8(n);
          // Text of a missing entry compares equal to empty text, so null is checked separately.
          EXPECT_EQ(SettingsGet(n.c_str()) != nullptr, e != nullptr) << Utf8(n);
          break;
        }
        default:
          EXPECT_EQ(SettingsAny(n.c_str(), exact), model.Any(n, exact)) << Utf8(n) << " " << exact;
      }
    }
    // After 200 steps, the store's entries in its own order must equal the model's sorted list.
    ASSERT_EQ(StoredEntries(), model.Sorted()) << "round " << round;
  }
}

TEST_F(SettingsStore, ALimitOnTheEntriesRunsOutOfMemoryLikeAnArray) {
  // There is room for two entries. Set adds one, Add adds the second, and the next Set only
  // changes the first a.
  LimitSettingsEntries(2);
  SettingsSet(u"a", u"1", SettingsKind::Plain);
  EXPECT_TRUE(AddSettingsEntry(u"a", u"2", SettingsKind::Plain));
  SettingsSet(u"a", u"3", SettingsKind::Plain);  // a change adds nothing
  // A third entry made by Set sends the out-of-memory message and ends the process. Made by Add,
  // it returns false instead.
  EXPECT_THROW(SettingsSet(u"b", u"1", SettingsKind::Plain), sim::ProcessEnded);
  ASSERT_FALSE(SentMessages().empty());
  EXPECT_EQ(SentMessages().back().code, kMessageOutOfMemory);
  EXPECT_FALSE(AddSettingsEntry(u"a", u"4", SettingsKind::Plain)) << "the reader carries on";
  EXPECT_EQ(StoredEntries().size(), 2u);
  // Clearing empties the store but keeps the limit of two, so b and c fit and d ends the process.
  ClearSettingsEntries();
  SettingsSet(u"b", u"1", SettingsKind::Plain);
  SettingsSet(u"c", u"1", SettingsKind::Plain);
  EXPECT_THROW(SettingsSet(u"d", u"1", SettingsKind::Plain), sim::ProcessEnded) << "clearing keeps the limit";
}
