/*
 * Checks SortKeys and SortHashes on random data from fixed seeds. Keys must end up in strcmp
 * order, each original position must appear exactly once, and each key pointer must still match
 * its position. Hashes must be ordered by their upper 32 bits while the whole set of 64-bit items
 * stays unchanged. Sizes include empty, single, two, 31 to 33 and large arrays.
 */
#include "lang/index_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
// Keys with long shared prefixes, duplicates, prefixes of each other and bytes above 0x7F.
std::vector<std::string> MakeKeys(size_t count, std::mt19937& random) {
  // The stems include an empty one, and some keys end up being prefixes of others. Tail bytes
  // above 0x7F compare as unsigned char in strcmp, so they sort after all ASCII bytes.
  const std::string stems[] = {"", "$SETUPCONTEXTITEMS:IDC_CONTEXT", "s:IDS_", "$SETUPDLG:IDC_ASSOC"};
  const char tails[] = {'A', 'B', 'Z', 'a', '_', '0', '\x7F', '\x80', '\xE4', '\xFF'};
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i) {
    std::string key = stems[random() % 4];
    size_t length = random() % 6;
    for (size_t k = 0; k < length; ++k) key += tails[random() % std::size(tails)];
    keys.push_back(key);
  }
  return keys;
}
}  // namespace

TEST(IndexSort, KeysComeOutInStrcmpOrder) {
  std::mt19937 random(7);
  for (size_t count : {0u, 1u, 2u, 31u, 32u, 33u, 500u, 20000u}) {
    auto keys = MakeKeys(count, random);
    Array<KeyPosition> items(uint32_t(keys.size()));
    // Each item points into keys' own storage, so keys must outlive the sort. position is the
    // key's original index.
    for (uint32_t i = 0; i < keys.size(); ++i) items[i] = {keys[i].c_str(), i};
    SortKeys(items);
    std::vector<uint32_t> seen;
    for (uint32_t i = 0; i < items.Count; ++i) {
      seen.push_back(items[i].position);
      EXPECT_EQ(items[i].key, keys[items[i].position].c_str());
      if (i > 0) {
        ASSERT_LE(std::strcmp(items[i - 1].key, items[i].key), 0) << "count " << count << " at " << i;
      }
    }
    std::sort(seen.begin(), seen.end());
    for (uint32_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);  // each position once
  }
}

TEST(IndexSort, HashesComeOutInOrderWithTheirPositions) {
  std::mt19937 random(11);
  for (uint32_t count : {0u, 1u, 2u, 1000u, 30000u}) {
    Array<uint64_t> items(count);
    std::vector<uint64_t> expected;
    for (uint32_t i = 0; i < count; ++i) {
      // One item in three gets a full random hash. The others take one of only 50 top bytes, so
      // many items share a hash, and the low 32 bits carry the original index.
      uint32_t hash = i % 3 == 0 ? uint32_t(random()) : uint32_t(random() % 50) << 24;
      items[i] = uint64_t(hash) << 32 | i;
      expected.push_back(items[i]);
    }
    SortHashes(items);
    std::vector<uint64_t> got(items.Data, items.Data + items.Count);
    // Only the hash half has to be ordered, and equal hashes may come out in any order. So the
    // full values are compared only after both lists are sorted.
    for (size_t i = 1; i < got.size(); ++i) ASSERT_LE(got[i - 1] >> 32, got[i] >> 32);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}
