// The registry as the real API and the simulation must both give it: names, typed values, the
// calling conventions, deletion, enumeration and the views of the 32-bit program on 64-bit
// Windows. Every test works below keys of its own and removes them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "platform/registry.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"
#include "support/text.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {
// These view flags are ORed into the access masks passed below; a view of 0 means the program's
// own view.
constexpr uint32_t kView64 = win::kKeyWow64_64Key;
constexpr uint32_t kView32 = win::kKeyWow64_32Key;
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHkcu = RegRoot::CurrentUser;
constexpr RegRoot kHklm = RegRoot::LocalMachine;

// Returns the handle of a predefined root, used as the parent for opens, creates and deletes.
RegistryKey Root(RegRoot root) { return platform::RootKey(root); }

// Widens byte by byte, which gives the right result only for ASCII text, as test names are.
std::u16string Widen(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// Removes a key with everything below it, in one view.
void RemoveTree(RegistryKey parent, const std::u16string& path, uint32_t view) {
  RegistryKey key;
  // A key that cannot be opened in this view is left alone, which also covers a key that is not
  // there.
  if (platform::OpenRegistryKey(parent, path.c_str(), win::kKeyRead | view, &key) != 0) return;
  WChar name[256];
  for (;;) {
    uint32_t length = 256;
    // Always uses index 0, because each removal shifts the remaining subkeys down; the loop stops
    // at the first enumeration error.
    if (platform::EnumRegistryKey(key, 0, name, &length) != 0) break;
    RemoveTree(key, name, view);
  }
  // The key is closed before the delete, and its children go first, because a key with subkeys is
  // refused.
  platform::CloseRegistryKey(key);
  platform::DeleteRegistryKeyInView(parent, path.c_str(), view);
}

// Query-value rights are enough to tell whether the key opens.
bool Exists(RegRoot root, const std::u16string& path, uint32_t view) {
  RegistryKey key;
  if (platform::OpenRegistryKey(Root(root), path.c_str(), win::kKeyQueryValue | view, &key) != 0)
    return false;
  platform::CloseRegistryKey(key);
  return true;
}

// Creates or opens the key, closes the handle at once on success, and reports the error. The
// disposition, when asked for, tells whether the key was new.
uint32_t Create(RegRoot root, const std::u16string& path, uint32_t view = 0,
                uint32_t* disposition = nullptr) {
  RegistryKey key;
  uint32_t error =
      platform::CreateRegistryKey(Root(root), path.c_str(), win::kKeyWrite | view, &key, disposition);
  if (error == 0) platform::CloseRegistryKey(key);
  return error;
}

uint32_t PutString(RegistryKey key, const WChar* name, std::u16string_view text,
                   uint32_t type = win::kRegSz) {
  // The size is in bytes and includes the terminator: "first" is 5 characters, so 6 WChars, or 12
  // bytes.
  return platform::SetRegistryValue(key, name, type, text.data(), uint32_t((text.size() + 1) * 2));
}

// Lists subkey names by rising index until the first error, building each name from the returned
// length.
std::vector<std::u16string> Subkeys(RegistryKey key) {
  std::vector<std::u16string> names;
  WChar name[256];
  for (uint32_t i = 0;; ++i) {
    uint32_t length = 256;
    if (platform::EnumRegistryKey(key, i, name, &length) != 0) break;
    names.emplace_back(name, length);
  }
  return names;
}

// Each test has its own key below HKCU\Software\NvxContract, and may name further keys, in either
// root and view, that it uses and that are removed before and after it.
class RegistryContract : public Contract {
 protected:
  void SetUp() override {
    Contract::SetUp();
    base_ =
        u"Software\\NvxContract\\" + Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Own(kHkcu, base_);
  }
  // Removes everything the test owns, then the shared parent, which goes only if no other test's
  // key remains below it.
  void TearDown() override {
    Clean();
    platform::DeleteRegistryKey(Root(kHkcu), u"Software\\NvxContract");  // goes once it is empty
  }

  // Records the path for removal after the test and removes it now in both views, so each test
  // starts without stale keys.
  void Own(RegRoot root, const std::u16string& path) {
    owned_.push_back({root, path});
    for (uint32_t view : {kView32, kView64}) RemoveTree(Root(root), path, view);
  }

  // A key of the test's own, opened with every right, below the test's base key.
  RegistryKey Open(const std::u16string& sub = u"") {
    RegistryKey key;
    // An empty sub names the base key itself.
    std::u16string path = sub.empty() ? base_ : base_ + u"\\" + sub;
    EXPECT_EQ(platform::CreateRegistryKey(Root(kHkcu), path.c_str(), win::kKeyAllAccess, &key, nullptr), 0u);
    // The handle is kept so that Clean closes it; tests need not close keys they got from Open.
    opened_.push_back(key);
    return key;
  }

  std::u16string base_;

 private:
  // Closes the handles first, then removes each owned path in the 32-bit and the 64-bit view.
  void Clean() {
    for (RegistryKey key : opened_) platform::CloseRegistryKey(key);
    opened_.clear();
    for (const auto& [root, path] : owned_)
      for (uint32_t view : {kView32, kView64}) RemoveTree(Root(root), path, view);
    owned_.clear();
  }

  // Every root and path a test has named, removed before and after it.
  std::vector<std::pair<RegRoot, std::u16string>> owned_;
  // Handles handed out by Open, closed in Clean.
  std::vector<RegistryKey> opened_;
};
}  // namespace

TEST_F(RegistryContract, KeyNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  uint32_t disposition = 0;
  // The first spelling, "MiXed", is the one the listing at the end returns.
  ASSERT_EQ(Create(kHkcu, base_ + u"\\MiXed", 0, &disposition), 0u);
  EXPECT_EQ(disposition, win::kRegCreatedNewKey);
  // "mixed" matches the existing key; the disposition concerns the last key, Sub, which is new.
  ASSERT_EQ(Create(kHkcu, base_ + u"\\mixed\\Sub", 0, &disposition), 0u);
  EXPECT_EQ(disposition, win::kRegCreatedNewKey);
  ASSERT_EQ(Create(kHkcu, base_ + u"\\MIXED", 0, &disposition), 0u);
  EXPECT_EQ(disposition, win::kRegOpenedExistingKey);
  // substr(21) drops "Software\NvxContract\", which is 21 characters, so the whole path is given
  // in a different case.
  EXPECT_TRUE(Exists(kHkcu, u"SOFTWARE\\nvxcontract\\" + base_.substr(21) + u"\\mIxEd\\SUB", 0));
  EXPECT_EQ(Subkeys(Open()), std::vector<std::u16string>{u"MiXed"});
}

TEST_F(RegistryContract, ValueNamesIgnoreCase) {
  RegistryKey key = Open();
  ASSERT_EQ(PutString(key, u"Value", u"first"), 0u);
  // A second write with the name in another case replaces the first value rather than adding a new
  // one.
  ASSERT_EQ(PutString(key, u"VALUE", u"second"), 0u);
  WChar text[16];
  uint32_t size = sizeof text;
  ASSERT_EQ(platform::QueryRegistryValue(key, u"value", nullptr, text, &size), 0u);
  EXPECT_EQ(Text(text), u"second");
  EXPECT_EQ(platform::DeleteRegistryValue(key, u"vAlUe"), 0u);
  // With null type, buffer and size, the query only tells whether the value exists.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Value", nullptr, nullptr, nullptr), win::kErrorFileNotFound);
}

// Bytes are stored exactly as given, whatever the type claims. Unterminated and odd-length
// strings, a two-byte DWORD and an empty binary all come back unchanged.
TEST_F(RegistryContract, ValuesComeBackWithTheirTypeAndBytes) {
  struct Case {
    const WChar* name;
    uint32_t type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {u"Text", win::kRegSz, {'a', 0, 0xE4, 0, 0, 0}},
      {u"Expand", win::kRegExpandSz, {'%', 0, 'X', 0, '%', 0, 0, 0}},
      {u"Unterminated", win::kRegSz, {'a', 0, 'b', 0}},
      {u"Odd", win::kRegSz, {'h', 0, 'i'}},
      {u"Number", win::kRegDword, {0x78, 0x56, 0x34, 0x12}},
      {u"Short", win::kRegDword, {1, 2}},
      {u"Big", win::kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"Blob", win::kRegBinary, {0, 0xFF, 7}},
      {u"Empty", win::kRegBinary, {}},
      {u"Nothing", win::kRegNone, {9}},
      {u"List", win::kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
      {u"", win::kRegSz, {'d', 0, 0, 0}},  // the default value
  };
  RegistryKey key = Open();
  for (const auto& c : cases)
    ASSERT_EQ(platform::SetRegistryValue(key, c.name, c.type, c.bytes.data(), uint32_t(c.bytes.size())), 0u)
        << Utf8(c.name);
  for (const auto& c : cases) {
    uint8_t data[32];
    // The type starts at 99 and the size at the buffer's capacity, so a query that filled in
    // neither would show up.
    uint32_t type = 99, size = sizeof data;
    ASSERT_EQ(platform::QueryRegistryValue(key, c.name, &type, data, &size), 0u) << Utf8(c.name);
    EXPECT_EQ(type, c.type) << Utf8(c.name);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), c.bytes) << Utf8(c.name);
  }
  uint32_t size = 0;
  // A null name reads the default value, whose 4 bytes are the 'd' and terminator written by the
  // last case.
  EXPECT_EQ(platform::QueryRegistryValue(key, nullptr, nullptr, nullptr, &size), 0u) << "null is the default";
  EXPECT_EQ(size, 4u);
}

TEST_F(RegistryContract, QueryConventions) {
  RegistryKey key = Open();
  // "hello" is 5 characters plus a terminator, which is 12 bytes; the sizes below are checked
  // against this.
  ASSERT_EQ(PutString(key, u"Str", u"hello"), 0u);
  uint8_t data[16];
  std::memset(data, 0xAA, sizeof data);
  uint32_t type = 99, size = 4;
  // Too small: the size needed, the type, and the buffer untouched.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Str", &type, data, &size), win::kErrorMoreData);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(type, win::kRegSz);
  EXPECT_EQ(data[0], 0xAA);
  // No buffer: the size, and success.
  size = 0;
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Str", &type, nullptr, &size), 0u);
  EXPECT_EQ(size, 12u);
  size = 12;  // an exact fit
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Str", &type, data, &size), 0u);
  EXPECT_EQ(Text(reinterpret_cast<const WChar*>(data)), u"hello");
  // With all three null, success only says that the value exists.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Str", nullptr, nullptr, nullptr), 0u);
  // A buffer passed without a size pointer is refused as an invalid parameter.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Str", &type, data, nullptr), win::kErrorInvalidParameter);
}

TEST_F(RegistryContract, MissingKeysAndValuesAreNotFound) {
  RegistryKey key = Open();
  // Starts as null; a failed open must leave it null.
  RegistryKey other = nullptr;
  uint32_t size = 4;
  uint8_t data[4];
  EXPECT_EQ(platform::QueryRegistryValue(key, u"", nullptr, data, &size), win::kErrorFileNotFound)
      << "a new key has no default value";
  EXPECT_EQ(platform::QueryRegistryValue(key, u"Missing", nullptr, data, &size), win::kErrorFileNotFound);
  EXPECT_EQ(platform::DeleteRegistryValue(key, u"Missing"), win::kErrorFileNotFound);
  EXPECT_EQ(platform::OpenRegistryKey(Root(kHkcu), (base_ + u"\\Missing").c_str(), win::kKeyRead, &other),
            win::kErrorFileNotFound);
  EXPECT_EQ(other, nullptr);
  // A missing path two levels deep is also reported as not found, not as some other path error.
  EXPECT_EQ(
      platform::OpenRegistryKey(Root(kHkcu), (base_ + u"\\Missing\\Deeper").c_str(), win::kKeyRead, &other),
      win::kErrorFileNotFound);
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Missing").c_str()),
            win::kErrorFileNotFound);
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Missing\\Deeper").c_str()),
            win::kErrorFileNotFound);
}

TEST_F(RegistryContract, PathSpelling) {
  // Creates the base key and Sub; the handle is kept for Clean.
  Open(u"Sub");
  RegistryKey key;
  // A leading backslash is refused; doubled and trailing ones are passed over.
  EXPECT_EQ(platform::OpenRegistryKey(Root(kHkcu), (u"\\" + base_).c_str(), win::kKeyRead, &key),
            win::kErrorBadPathname);
  EXPECT_EQ(platform::CreateRegistryKey(Root(kHkcu), (u"\\" + base_).c_str(), win::kKeyWrite, &key, nullptr),
            win::kErrorBadPathname);
  const std::u16string spellings[] = {base_ + u"\\\\Sub", base_ + u"\\Sub\\"};
  for (const auto& path : spellings) {
    ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcu), path.c_str(), win::kKeyRead, &key), 0u) << Utf8(path);
    platform::CloseRegistryKey(key);
  }
  // An empty or null path opens the key itself.
  RegistryKey parent = Open();
  for (const WChar* path : {u"", static_cast<const WChar*>(nullptr)}) {
    ASSERT_EQ(platform::OpenRegistryKey(parent, path, win::kKeyRead, &key), 0u);
    // Listing the opened key shows its one subkey, Sub, which proves it is the parent itself.
    EXPECT_EQ(Subkeys(key), std::vector<std::u16string>{u"Sub"});
    platform::CloseRegistryKey(key);
  }
}

TEST_F(RegistryContract, AKeyWithSubkeysIsNotDeleted) {
  ASSERT_EQ(Create(kHkcu, base_ + u"\\Parent\\Child"), 0u);
  // Deleting the parent is refused with access denied while the child exists; it succeeds once the
  // child is deleted first.
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Parent").c_str()), win::kErrorAccessDenied);
  EXPECT_TRUE(Exists(kHkcu, base_ + u"\\Parent\\Child", 0));
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Parent\\Child").c_str()), 0u);
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Parent").c_str()), 0u);
  EXPECT_FALSE(Exists(kHkcu, base_ + u"\\Parent", 0));
}

TEST_F(RegistryContract, ARootIsNeverDeleted) {
  // An empty path from a root names the root itself, and deleting it is refused for each of the
  // three roots.
  for (RegRoot root : {kHkcr, kHkcu, kHklm})
    EXPECT_EQ(platform::DeleteRegistryKey(Root(root), u""), win::kErrorAccessDenied) << uint32_t(root);
}

TEST_F(RegistryContract, AHandleOfADeletedKeyAnswersKeyDeleted) {
  // The handle from Open stays open while its key is deleted by path.
  RegistryKey key = Open(u"Doomed");
  ASSERT_EQ(platform::DeleteRegistryKey(Root(kHkcu), (base_ + u"\\Doomed").c_str()), 0u);
  uint32_t size = 0;
  WChar name[8];
  uint32_t length = 8;
  // Queries, writes and enumeration through that handle all answer key deleted.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"", nullptr, nullptr, &size), win::kErrorKeyDeleted);
  EXPECT_EQ(PutString(key, u"x", u"y"), win::kErrorKeyDeleted);
  EXPECT_EQ(platform::EnumRegistryKey(key, 0, name, &length), win::kErrorKeyDeleted);
}

TEST_F(RegistryContract, HandlesHaveTheRightsTheyWereOpenedWith) {
  Open();
  RegistryKey key;
  ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcu), base_.c_str(), win::kKeyRead, &key), 0u);
  // A read handle can neither set nor delete values.
  EXPECT_EQ(PutString(key, u"x", u"y"), win::kErrorAccessDenied);
  EXPECT_EQ(platform::DeleteRegistryValue(key, u"x"), win::kErrorAccessDenied);
  platform::CloseRegistryKey(key);
  ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcu), base_.c_str(), win::kKeyQueryValue, &key), 0u);
  WChar name[8];
  uint32_t length = 8;
  // Query-value rights alone do not allow listing subkeys.
  EXPECT_EQ(platform::EnumRegistryKey(key, 0, name, &length), win::kErrorAccessDenied);
  platform::CloseRegistryKey(key);
  ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcu), base_.c_str(), win::kKeyWrite, &key), 0u);
  uint32_t size = 0;
  // Write rights alone do not allow reading a value.
  EXPECT_EQ(platform::QueryRegistryValue(key, u"", nullptr, nullptr, &size), win::kErrorAccessDenied);
  EXPECT_EQ(platform::CloseRegistryKey(key), 0u);
  // A second close of the same handle reports an invalid handle, while closing a root succeeds.
  EXPECT_EQ(platform::CloseRegistryKey(key), win::kErrorInvalidHandle);
  EXPECT_EQ(platform::CloseRegistryKey(Root(kHkcu)), 0u);
  // A null parent is an invalid handle for create and open alike.
  EXPECT_EQ(platform::CreateRegistryKey(nullptr, base_.c_str(), win::kKeyWrite, &key, nullptr),
            win::kErrorInvalidHandle);
  EXPECT_EQ(platform::OpenRegistryKey(nullptr, base_.c_str(), win::kKeyRead, &key), win::kErrorInvalidHandle);
}

TEST_F(RegistryContract, EnumerationIsInNameOrderIgnoringCase) {
  const WChar* created[] = {u"b", u"_x", u"A",  u"a1", u"Zeta", u"[",      u"10",
                            u"9", u"~",  u"B2", u"`",  u"^",    u"\u00C5", u"\u00E4"};
  // Keys are created in this order, so the order of the listing comes from the system, not from
  // creation.
  for (const WChar* name : created) ASSERT_EQ(Create(kHkcu, base_ + u"\\" + name), 0u);
  // Wine orders by the lower-cased names (Windows by the upper-cased ones, which puts "[", "^",
  // "_" and "`" after the letters); the system relies on neither.
  std::vector<std::u16string> expected = {u"10", u"9", u"[",  u"^",    u"_x", u"`",      u"A",
                                          u"a1", u"b", u"B2", u"Zeta", u"~",  u"\u00E4", u"\u00C5"};
  RegistryKey key = Open();
  EXPECT_EQ(Subkeys(key), expected);
  WChar name[8];
  uint32_t length = 8;
  // An index equal to the count is past the end and answers no more items.
  EXPECT_EQ(platform::EnumRegistryKey(key, uint32_t(expected.size()), name, &length), win::kErrorNoMoreItems);
  // "Zeta" is at index 10: it needs five characters with its terminator.
  length = 4;
  EXPECT_EQ(platform::EnumRegistryKey(key, 10, name, &length), win::kErrorMoreData);
  length = 5;
  EXPECT_EQ(platform::EnumRegistryKey(key, 10, name, &length), 0u);
  // On success the length comes back without the terminator.
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(Text(name), u"Zeta");
}

// Values come in the order they were made on Windows and in name order under Wine: the system
// relies on neither. The default value is named by an empty name.
TEST_F(RegistryContract, ValueEnumerationNamesEveryValueOnce) {
  RegistryKey key = Open();
  // Four values, one of them the default value under the empty name.
  for (const WChar* name : {u"Zeta", u"", u"alpha", u"NullFile"}) ASSERT_EQ(PutString(key, name, u"x"), 0u);
  std::vector<std::u16string> names;
  WChar name[16];
  for (uint32_t index = 0;; ++index) {
    uint32_t length = 16;
    const uint32_t error = platform::EnumRegistryValue(key, index, name, &length);
    if (error == win::kErrorNoMoreItems) break;
    ASSERT_EQ(error, 0u);
    // The length returned counts the characters without the terminator.
    EXPECT_EQ(Text(name).size(), length);
    names.emplace_back(name, length);
  }
  // Sorted because the order differs between systems; code-unit order puts "" first and upper-case
  // letters before lower-case ones.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"NullFile", u"Zeta", u"alpha"}));
  // Eight characters hold every name but "NullFile", which needs a ninth for its terminator.
  int tooLong = 0;
  for (uint32_t index = 0; index < 4; ++index) {
    uint32_t length = 8;
    if (platform::EnumRegistryValue(key, index, name, &length) == win::kErrorMoreData) ++tooLong;
  }
  // Exactly one name overflows, whichever index it sits at.
  EXPECT_EQ(tooLong, 1);
  RegistryKey listOnly;
  ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcu), base_.c_str(), win::kKeyEnumerateSubKeys, &listOnly), 0u);
  uint32_t length = 16;
  // The right to list subkeys does not cover listing values.
  EXPECT_EQ(platform::EnumRegistryValue(listOnly, 0, name, &length), win::kErrorAccessDenied);
  platform::CloseRegistryKey(listOnly);
}

// Windows holds key names of up to 255 characters, Wine up to 256; longer ones are refused.
TEST_F(RegistryContract, KeyNamesHaveALengthLimit) {
  // A 256-character name is left out because the two systems differ there; 257 characters are
  // refused by both create and open.
  std::u16string longest(255, u'n'), tooLong(257, u'n');
  EXPECT_EQ(Create(kHkcu, base_ + u"\\" + longest), 0u);
  EXPECT_EQ(Create(kHkcu, base_ + u"\\" + tooLong), win::kErrorInvalidParameter);
  RegistryKey key;
  EXPECT_EQ(platform::OpenRegistryKey(Root(kHkcu), (base_ + u"\\" + tooLong).c_str(), win::kKeyRead, &key),
            win::kErrorInvalidParameter);
  // Only the longest name was made; the refused names left nothing behind.
  EXPECT_EQ(Subkeys(Open()), std::vector<std::u16string>{longest});
}

// The 32-bit program's HKLM\Software is HKLM\Software\Wow6432Node, unless it asks for the
// 64-bit view; HKCU is the same in both views.
TEST_F(RegistryContract, SoftwareOfTheMachineIsRedirected) {
  const std::u16string own = u"Software\\NvxContractSoftware";
  // Both the plain and the Wow6432Node paths are owned, so the copy in either view is cleared.
  Own(kHklm, own);
  Own(kHklm, u"Software\\Wow6432Node\\NvxContractSoftware");
  // The key is created with view 0. It is seen through the 32-bit view, is absent from the plain
  // path in the 64-bit view, and is found under Wow6432Node there.
  ASSERT_EQ(Create(kHklm, own + u"\\Thirty-two"), 0u);
  EXPECT_TRUE(Exists(kHklm, own + u"\\Thirty-two", kView32));
  EXPECT_FALSE(Exists(kHklm, own + u"\\Thirty-two", kView64));
  EXPECT_TRUE(Exists(kHklm, u"Software\\Wow6432Node\\NvxContractSoftware\\Thirty-two", kView64));
  EXPECT_TRUE(Exists(kHklm, u"Software\\Wow6432Node\\NvxContractSoftware\\Thirty-two", 0))
      << "the redirected path is also reachable by name";
  // Made in the 64-bit view, the key is not seen from the program's own view at the same path.
  ASSERT_EQ(Create(kHklm, own + u"\\Sixty-four", kView64), 0u);
  EXPECT_FALSE(Exists(kHklm, own + u"\\Sixty-four", 0));
  EXPECT_TRUE(Exists(kHklm, own + u"\\Sixty-four", kView64));
  // RegDeleteKeyW works in the program's own view; RegDeleteKeyExW in the one it names.
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHklm), (own + u"\\Sixty-four").c_str()),
            win::kErrorFileNotFound);
  // The delete that names a view removes the 64-bit key that the plain delete could not find.
  EXPECT_EQ(platform::DeleteRegistryKeyInView(Root(kHklm), (own + u"\\Sixty-four").c_str(), kView64), 0u);
  // The plain delete, in the program's own view, removes the redirected key, which is then gone
  // from Wow6432Node too.
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHklm), (own + u"\\Thirty-two").c_str()), 0u);
  EXPECT_FALSE(Exists(kHklm, u"Software\\Wow6432Node\\NvxContractSoftware\\Thirty-two", kView64));
}

TEST_F(RegistryContract, SoftwareOfTheUserIsNotRedirected) {
  ASSERT_EQ(Create(kHkcu, base_ + u"\\Key"), 0u);
  EXPECT_TRUE(Exists(kHkcu, base_ + u"\\Key", kView64));
  EXPECT_TRUE(Exists(kHkcu, base_ + u"\\Key", kView32));
  // substr(9) drops "Software\", which is 9 characters, so this is the would-be redirected copy;
  // it must not exist.
  EXPECT_FALSE(Exists(kHkcu, u"Software\\Wow6432Node\\" + base_.substr(9) + u"\\Key", kView64));
}

// Which keys below HKLM\Software the two views share.
TEST_F(RegistryContract, SharedAndRedirectedKeysOfTheMachine) {
  struct Case {
    const WChar* path;
    bool shared;
  } cases[] = {
      {u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NvxContract.exe", true},
      {u"Software\\Policies\\NvxContract", true},
      {u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NvxContract", false},
      {u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved\\NvxContract", false},
      // Shared on Windows 7 and later, redirected by Wine.
      {u"Software\\RegisteredApplications\\NvxContract", false},
      {u"Software\\Clients\\NvxContract", false},
  };
  for (const auto& c : cases) {
    std::u16string path = c.path;
    // The Wow6432Node path is built from the part after "Software\", which is 9 characters.
    std::u16string wow = u"Software\\Wow6432Node\\" + path.substr(9);
    Own(kHklm, path);
    Own(kHklm, wow);
    // Each key is created in the program's own view and must be seen in the 32-bit view. Only a
    // shared key is also seen at the same path in the 64-bit view, and the Wow6432Node path must
    // exist in the 64-bit view either way.
    ASSERT_EQ(Create(kHklm, path), 0u) << Utf8(path);
    EXPECT_TRUE(Exists(kHklm, path, kView32)) << Utf8(path);
    EXPECT_EQ(Exists(kHklm, path, kView64), c.shared) << Utf8(path);
    EXPECT_TRUE(Exists(kHklm, wow, kView64)) << Utf8(path);
  }
}

// HKCR is HKLM\Software\Classes. The views share it, except for the COM keys, which the
// 32-bit program finds in Classes\Wow6432Node.
TEST_F(RegistryContract, ClassesAreSharedButForTheirComKeys) {
  // Two class ids: the first is made in the program's own view, the second in the 64-bit view.
  const std::u16string clsid32 = u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E0CC32}";
  const std::u16string clsid64 = u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E0CC64}";
  const std::u16string ext = u".nvxcontract", progId = u"NvxContract.File";
  for (const auto& key : {clsid32, clsid64, ext, progId}) Own(kHkcr, key);
  // The class id made in the program's own view lands under Classes\Wow6432Node, so that copy is
  // owned too.
  Own(kHklm, u"Software\\Classes\\Wow6432Node\\" + clsid32);

  ASSERT_EQ(Create(kHkcr, clsid32 + u"\\InProcServer32"), 0u);
  ASSERT_EQ(Create(kHkcr, clsid64 + u"\\InProcServer32", kView64), 0u);
  ASSERT_EQ(Create(kHkcr, ext), 0u);
  ASSERT_EQ(Create(kHkcr, progId + u"\\shell\\open\\command"), 0u);

  // The class id made in the program's own view lives in Classes\Wow6432Node and is not seen at
  // its own path in the 64-bit view. The one made in the 64-bit view is seen only there and under
  // HKLM\Software\Classes.
  EXPECT_TRUE(Exists(kHklm, u"Software\\Classes\\Wow6432Node\\" + clsid32 + u"\\InProcServer32", kView64));
  EXPECT_FALSE(Exists(kHkcr, clsid32, kView64));
  EXPECT_TRUE(Exists(kHkcr, clsid64, kView64));
  EXPECT_FALSE(Exists(kHkcr, clsid64, 0));
  EXPECT_TRUE(Exists(kHklm, u"Software\\Classes\\" + clsid64, kView64));
  // The extension and the ProgID are shared: both are seen through HKCR and through
  // HKLM\Software\Classes in both views.
  for (const auto& key : {ext, progId + u"\\shell\\open\\command"}) {
    EXPECT_TRUE(Exists(kHkcr, key, kView32)) << Utf8(key);
    EXPECT_TRUE(Exists(kHkcr, key, kView64)) << Utf8(key);
    EXPECT_TRUE(Exists(kHklm, u"Software\\Classes\\" + key, kView64)) << Utf8(key);
    EXPECT_TRUE(Exists(kHklm, u"Software\\Classes\\" + key, kView32)) << Utf8(key);
  }
  // The handle of a shared key reaches its subkeys; deleting through HKCR removes the key.
  RegistryKey key;
  ASSERT_EQ(platform::OpenRegistryKey(Root(kHkcr), progId.c_str(), win::kKeyRead, &key), 0u);
  // Only "shell" is listed, the first step of the path made below the ProgID.
  EXPECT_EQ(Subkeys(key), std::vector<std::u16string>{u"shell"});
  platform::CloseRegistryKey(key);
  EXPECT_EQ(platform::DeleteRegistryKey(Root(kHkcr), ext.c_str()), 0u);
  EXPECT_FALSE(Exists(kHklm, u"Software\\Classes\\" + ext, kView64));
}

// Wine keeps per-user classes out of HKCR (Windows merges them in).
TEST_F(RegistryContract, ClassesOfTheUserAreNotInTheClassesRoot) {
  const std::u16string ext = u"Software\\Classes\\.nvxcontractuser";
  Own(kHkcu, ext);
  ASSERT_EQ(Create(kHkcu, ext), 0u);
  // A per-user class key under HKCU is seen neither through HKCR nor under HKLM\Software\Classes.
  EXPECT_FALSE(Exists(kHkcr, u".nvxcontractuser", 0));
  EXPECT_FALSE(Exists(kHklm, u"Software\\Classes\\.nvxcontractuser", kView64));
}

// The access layer over the real registry: its tree deletion and its view.
TEST_F(RegistryContract, TheAccessLayerDeletesAWholeTree) {
  // The access layer takes paths with a leading backslash, which the raw API refuses, as
  // PathSpelling shows.
  const std::u16string tree = u"\\" + base_ + u"\\Tree";
  for (const WChar* a : {u"A", u"B", u"C"})
    for (const WChar* b : {u"1", u"2", u"3"})
      ASSERT_EQ(WriteDword(kHkcu, (tree + u"\\" + a + u"\\" + b).c_str(), u"v", 1), 0u);
  // A sibling key with a default string value, which must survive the deletion of Tree.
  ASSERT_EQ(WriteString(kHkcu, (u"\\" + base_ + u"\\Other").c_str(), nullptr, u"stays"), 0u);
  DeleteKeyTree(kHkcu, tree.c_str());
  EXPECT_FALSE(Exists(kHkcu, base_ + u"\\Tree", 0));
  WChar text[8];
  // The sibling still reads back as written.
  EXPECT_TRUE(ReadString(kHkcu, (u"\\" + base_ + u"\\Other").c_str(), nullptr, text, u"", 8));
  EXPECT_EQ(Text(text), u"stays");
}

TEST_F(RegistryContract, TheAccessLayerWritesInTheViewSet) {
  const std::u16string own = u"Software\\NvxContractLayer";
  Own(kHklm, own);
  Own(kHklm, u"Software\\Wow6432Node\\NvxContractLayer");
  const std::u16string absolute = u"\\" + own;
  // With no view set, the layer writes in the program's own view, the one that lands under
  // Wow6432Node.
  ASSERT_EQ(WriteDword(kHklm, absolute.c_str(), u"Bits", 32), 0u);
  // The view is state the layer keeps between calls, so the write and the read below both go to
  // the 64-bit key.
  SetRegistryView(win::kKeyWow64_64Key);
  ASSERT_EQ(WriteDword(kHklm, absolute.c_str(), u"Bits", 64), 0u);
  EXPECT_EQ(ReadDword(kHklm, absolute.c_str(), u"Bits", 0), 64u);
  // Setting 0 again returns to the program's own view, where the first value, 32, is still found.
  SetRegistryView(0);
  EXPECT_EQ(ReadDword(kHklm, absolute.c_str(), u"Bits", 0), 32u);
  // The redirected copy is visible by its Wow6432Node path in the 64-bit view.
  EXPECT_TRUE(Exists(kHklm, u"Software\\Wow6432Node\\NvxContractLayer", kView64));
}
