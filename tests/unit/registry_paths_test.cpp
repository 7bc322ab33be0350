/*
 * Checks how MakeRegPath turns a root and a key into a registry path, and that it refuses a path
 * too long for the buffer instead of truncating it. Each case table row is checked independently,
 * and its key is streamed into the failure message so the failing row can be identified.
 */
#include <gtest/gtest.h>

#include "settings/registry_access.h"
#include "support/fresh_process.h"
#include "support/text.h"

using RegistryPaths = FreshProcess;

// For CurrentUser and LocalMachine, a relative key goes below "Software\Norvex", and an empty or
// null key names that key itself. A leading backslash makes the key absolute, and only the
// backslash is dropped, so "\" gives an empty path. ClassesRoot and kSettingsRoot keys come out
// unchanged, even with a leading backslash.
TEST_F(RegistryPaths, KeysAreComposedBelowTheProductKeyUnlessAbsolute) {
  struct Case {
    RegRoot root;
    const WChar* key;
    const WChar* path;
  } cases[] = {
      {RegRoot::CurrentUser, u"Setup", u"Software\\Norvex\\Setup"},
      {RegRoot::CurrentUser, u"Setup\\.zip", u"Software\\Norvex\\Setup\\.zip"},
      {RegRoot::LocalMachine, u"", u"Software\\Norvex"},
      {RegRoot::LocalMachine, nullptr, u"Software\\Norvex"},
      {RegRoot::CurrentUser, u"\\Software\\Classes", u"Software\\Classes"},
      {RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe",
       u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"},
      {RegRoot::CurrentUser, u"\\", u""},
      {RegRoot::ClassesRoot, u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}",
       u"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}"},
      {RegRoot::ClassesRoot, u"\\Norvex", u"\\Norvex"},
      {RegRoot::ClassesRoot, u"", u""},
      {kSettingsRoot, u"Global", u"Global"},
  };
  for (const auto& c : cases) {
    WChar out[kRegPathCapacity];
    EXPECT_TRUE(MakeRegPath(c.root, c.key, out, kRegPathCapacity)) << Utf8(Text(c.key));
    EXPECT_EQ(Text(out), Text(c.path)) << Utf8(Text(c.key));
  }
}

TEST_F(RegistryPaths, APathThatDoesNotFitIsNotCut) {
  // "Software\Norvex\" and the key: 16 + 495 characters fill a buffer of 512 exactly.
  std::u16string key(495, u'k');
  WChar out[kRegPathCapacity];
  // 16 prefix characters plus 495 give 511, which leaves exactly one slot for the terminator.
  ASSERT_TRUE(MakeRegPath(RegRoot::CurrentUser, key.c_str(), out, kRegPathCapacity));
  EXPECT_EQ(Text(out).size(), 511u);
  key += u'k';
  // At 512 characters the terminator no longer fits. The call fails, and the next check shows the
  // buffer is left empty rather than holding a truncated path.
  EXPECT_FALSE(MakeRegPath(RegRoot::CurrentUser, key.c_str(), out, kRegPathCapacity));
  EXPECT_EQ(Text(out), u"");
  // A capacity of zero fails even for a short key.
  EXPECT_FALSE(MakeRegPath(RegRoot::CurrentUser, u"Setup", out, 0));
}
