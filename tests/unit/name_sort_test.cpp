#include "settings/name_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/stable_sort.h"

namespace {
// Names with long shared prefixes, duplicates, names that are prefixes of others, and units on
// both sides of 0xFF (those from 0xFF on are sorted apart), up to the top of the range.
std::vector<std::u16string> MakeNames(size_t count, std::mt19937& random) {
  const std::u16string stems[] = {u"", u"HKCU\\Interface\\Columns\\Panel", u"HKCU\\", u"HKLM\\Profiles\\Profile",
                                  u"Global\\"};
  const char16_t tails[] = {u'A', u'B', u'a', u'\\', u'0', u'9', u'\x01', u'\xFE', u'\xFF', u'\u0100',
                            u'\u4E2D', u'\xFFFF', u'\xD800'};
  std::vector<std::u16string> names;
  for (size_t i = 0; i < count; ++i) {
    std::u16string name = stems[random() % std::size(stems)];
    size_t length = random() % 7;
    for (size_t k = 0; k < length; ++k) name += tails[random() % std::size(tails)];
    names.push_back(name);
  }
  return names;
}
// Names in `folders` folders, some nested in others ("a\" in "a\a\"), half of them under one long
// prefix, with units 0 and 0xFFFF in folder and leaf, empty and equal leaves; with `bare`, names
// without a backslash among them. Folder i is used from the i-th name on, so a count of at least
// `folders` uses them all.
std::vector<std::u16string> MakeFolderNames(size_t count, size_t folders, bool bare, std::mt19937& random) {
  const std::u16string prefix = u"HKCU\\" + std::u16string(40, u'P');
  const std::u16string_view digits[] = {u"a", std::u16string_view(u"\0", 1), u"\xFFFF", u"\\"};
  const std::u16string_view leaves[] = {u"", u"a", std::u16string_view(u"a\0", 2), u"ab", u"\xFFFF", u"Width1", u"Width12"};
  std::vector<std::u16string> names;
  for (size_t i = 0; i < count; ++i) {
    std::u16string name;
    size_t folder = 1 + (i < folders ? i : random() % folders);
    if (folder % 2) name = prefix;
    for (size_t v = folder / 2; v; v /= 4) (name += digits[v % 4]) += u'\\';
    if (bare && random() % 8 == 0) name.clear();
    name += leaves[random() % std::size(leaves)];
    names.push_back(name);
  }
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

// Sorts the names and checks the order against a stable sort by std::u16string_view.
void ExpectSortedStably(const std::vector<std::u16string>& names) {
  std::vector<NamePosition> items;
  for (uint32_t i = 0; i < names.size(); ++i) items.push_back({names[i].data(), uint32_t(names[i].size()), i});
  ASSERT_TRUE(SortNames(items.data(), uint32_t(items.size())));
  std::vector<uint32_t> expected(names.size());
  for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
  std::vector<uint32_t> sorted;
  for (const NamePosition& item : items) sorted.push_back(item.position);
  ASSERT_EQ(sorted, expected);
  for (const NamePosition& item : items) ASSERT_EQ(item.name, names[item.position].data());
}
}  // namespace

TEST(NameSort, SortsByCodeUnitsAndKeepsTheOrderOfEqualNames) {
  std::mt19937 random(5);
  for (size_t count : {0u, 1u, 2u, 31u, 32u, 33u, 700u, 20000u}) {
    auto names = MakeNames(count, random);
    std::vector<NamePosition> items;
    for (uint32_t i = 0; i < names.size(); ++i) items.push_back({names[i].data(), uint32_t(names[i].size()), i});
    SortNames(items.data(), uint32_t(items.size()));

    std::vector<uint32_t> expected(names.size());
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    std::vector<uint32_t> sorted;
    for (const NamePosition& item : items) sorted.push_back(item.position);
    ASSERT_EQ(sorted, expected) << "count " << count;
    for (const NamePosition& item : items) ASSERT_EQ(item.name, names[item.position].data());
  }
}

TEST(NameSort, ManyNamesOfOneLongPrefixAndAllEqual) {
  // The sort recurses into the smaller buckets only, whatever the names look like.
  std::vector<std::u16string> names;
  for (int i = 0; i < 5000; ++i) names.push_back(std::u16string(3000, u'k') + (i % 2 ? u"b" : u"a"));
  for (int i = 0; i < 3000; ++i) names.push_back(u"same");
  std::vector<NamePosition> items;
  for (uint32_t i = 0; i < names.size(); ++i) items.push_back({names[i].data(), uint32_t(names[i].size()), i});
  SortNames(items.data(), uint32_t(items.size()));
  for (uint32_t i = 0; i < 2500; ++i) ASSERT_EQ(items[i].position, 2 * i);
  for (uint32_t i = 0; i < 2500; ++i) ASSERT_EQ(items[2500 + i].position, 2 * i + 1);
  for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(items[5000 + i].position, 5000 + i);
}

TEST(NameSort, CompareNamesOrdersAsCodeUnitsDo) {
  std::mt19937 random(9);
  auto names = MakeNames(400, random);
  for (const auto& a : names)
    for (size_t k = 0; k < 20; ++k) {
      const auto& b = names[random() % names.size()];
      int expected = std::u16string_view(a).compare(b);
      ASSERT_EQ(CompareNames(a, b), expected < 0 ? -1 : expected > 0 ? 1 : 0);
    }
}

TEST(NameSort, TheInPlaceSortIsStableToo) {
  std::mt19937 random(21);
  for (size_t count : {0u, 1u, 2u, 3u, 100u, 5000u}) {
    auto names = MakeNames(count, random);
    std::vector<uint32_t> order(names.size()), expected(names.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = expected[i] = i;
    auto less = [&](uint32_t a, uint32_t b) { return names[a] < names[b]; };
    StableSortIndexes(
        order.data(), order.size(),
        [](uint32_t a, uint32_t b, const void* context) {
          const auto& n = *static_cast<const std::vector<std::u16string>*>(context);
          return n[a] < n[b];
        },
        &names);
    std::stable_sort(expected.begin(), expected.end(), less);
    ASSERT_EQ(order, expected) << "count " << count;
  }
}

TEST(NameSort, FoldersNestedInOthersAndNamesWithoutOne) {
  // Few names and many, one folder and many, and folder counts on both sides of the most the split
  // takes before sorting the names as a whole.
  struct Case {
    size_t count, folders;
    bool bare;
  };
  const Case cases[] = {{3, 2, true},       {31, 5, true},        {33, 5, true},        {700, 40, true},
                        {3000, 300, true},  {3000, 3000, false},  {9000, 1, false},     {12285, 4095, false},
                        {12288, 4096, false}, {12291, 4097, false}};
  std::mt19937 random(33);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", folders " << c.folders);
    ExpectSortedStably(MakeFolderNames(c.count, c.folders, c.bare, random));
  }
}

TEST(NameSort, NamesThatDifferOnlyLateInWideUnitsOrTrailingZeros) {
  // Many units in common, then a unit above 0xFF, a unit 0 or nothing: the names' numbers agree for
  // several steps before wide units or the names' lengths decide.
  const std::u16string prefix = u"HKCU\\Interface\\Columns\\Panel7\\Width";
  const std::u16string_view ends[] = {u"",           std::u16string_view(u"\0", 1), std::u16string_view(u"\0\0", 2),
                                      u"\xFF",       u"\u0100",                     u"\xFFFF",
                                      u"a",          std::u16string_view(u"a\0", 2), u"\u0100a\u4E2D12345678"};
  std::mt19937 random(41);
  for (size_t count : {20u, 5000u}) {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(prefix + std::u16string(ends[random() % std::size(ends)]));
    SCOPED_TRACE(testing::Message() << "count " << count);
    ExpectSortedStably(names);
  }
}
