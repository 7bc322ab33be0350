// Modules and their resources, the system folder, the screen and fonts.
#include <string>

#include "common/exe_path.h"
#include "common/strings.h"
#include "contract/contract_machine.h"
#include "lang/string_ids.h"
#include "platform/environment.h"
#include "platform/gdi.h"
#include "platform/modules.h"
#include "platform/shell_folders.h"
#include "common/file_ops.h"
#include "support/text.h"
#include "platform/win_constants.h"

using ModuleContract = Contract;

// String loads return the number of characters copied, without the terminator. The full title is
// 21 characters, and an 8-character buffer takes 7 of them, "Norvex ", plus the terminator.
TEST_F(ModuleContract, ALanguageLibraryLoadsAsDataAndServesItsStrings) {
  std::u16string path = TestLanguageLibraryPath();
  platform::ModuleHandle library = platform::LoadLibraryAsData(path.c_str());
  ASSERT_NE(library, nullptr);
  WChar text[64];
  EXPECT_EQ(platform::LoadStringFrom(library, IDS_UNINSTALLNVX, text, 64), 21);
  EXPECT_EQ(std::u16string(text), u"Norvex deinstallieren");
  EXPECT_EQ(platform::LoadStringFrom(library, IDS_SINGLETOPITEM, text, 64), 0);  // not translated
  EXPECT_EQ(platform::LoadStringFrom(library, IDS_UNINSTALLNVX, text, 8), 7);     // cut
  EXPECT_EQ(std::u16string(text), u"Norvex ");
  // The library has no dialog resource named "RTL".
  EXPECT_FALSE(platform::HasResource(library, u"RTL", win::kRtDialog));
  EXPECT_TRUE(platform::UnloadModule(library));
}

// Both ways of loading answer null for a library that does not exist.
TEST_F(ModuleContract, AMissingLibraryDoesNotLoad) {
  EXPECT_EQ(platform::LoadLibraryAsData(u"C:\\no such folder\\nvxlng.dll"), nullptr);
  EXPECT_EQ(platform::LoadLibraryAt(u"C:\\no such folder\\nvxlng.dll"), nullptr);
}

TEST_F(ModuleContract, TheSystemFolderOfA32BitProcess) {
  WChar folder[kPathCapacity];
  uint32_t length = platform::SystemFolder(folder, kPathCapacity);
  ASSERT_GT(length, 3u);
  EXPECT_EQ(CompareNoCase(folder, u"C:\\windows\\system32"), 0);
  EXPECT_EQ(platform::SystemFolder(folder, 4), length + 1);  // too small: the size needed
  std::u16string richEdit = std::u16string(u"C:\\windows\\system32\\riched20.dll");
  // A library in the system folder loads by its full path, and it is unloaded only if it loaded.
  platform::ModuleHandle m = platform::LoadLibraryAt(richEdit.c_str());
  EXPECT_NE(m, nullptr);
  if (m) platform::UnloadModule(m);
}

TEST_F(ModuleContract, TheScreenAndABoldFont) {
  EXPECT_EQ(platform::ScreenPixelsPerInchY(), 96);
  // Height -12, bold weight, in the dialog face; the font must be created and then deleted again.
  platform::FontHandle font = platform::CreateFontOf(-12, win::kFwBold, u"MS Shell Dlg");
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(platform::DeleteGdiObject(font));
}

// Variable names match regardless of case, so "%nvx_folder%" expands, while the unset reference
// and the lone "%" of "50%" stay as written. The 26 returned counts the 25 characters of the
// result plus its terminator. With a buffer of 4 the call returns the 8 needed, "D:\Lang" plus a
// terminator.
TEST_F(ModuleContract, ExpandingEnvironmentReferences) {
  SetTestEnvironmentVariable(u"NVX_FOLDER", u"D:\\Lang");
  WChar out[64];
  EXPECT_EQ(platform::ExpandEnvironmentText(u"%nvx_folder%\\x;%NVX_UNSET%;50%", out, 64), 26u);
  EXPECT_EQ(std::u16string(out), u"D:\\Lang\\x;%NVX_UNSET%;50%");
  EXPECT_EQ(platform::ExpandEnvironmentText(u"%NVX_FOLDER%", out, 4), 8u);
  // Unset again so the variable does not reach later tests.
  SetTestEnvironmentVariable(u"NVX_FOLDER", nullptr);
}

TEST_F(ModuleContract, ShellFoldersOfTheUser) {
  struct Case {
    int csidl;
    const char16_t* tail;
  } cases[] = {
      {platform::kCsidlAppData, u"\\AppData\\Roaming"},
      {platform::kCsidlDesktopDirectory, u"\\Desktop"},
      {platform::kCsidlCommonDesktopDirectory, u"\\Public\\Desktop"},
      {platform::kCsidlPrograms, u"\\Start Menu\\Programs"},
      {platform::kCsidlCommonPrograms, u"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {platform::kCsidlCommonStartMenu, u"ProgramData\\Microsoft\\Windows\\Start Menu"},
  };
  // For each folder both lookups must agree, the path must end in the expected tail compared
  // without case, and the folder must exist.
  for (const auto& c : cases) {
    WChar a[platform::kShellPathCapacity], b[platform::kShellPathCapacity];
    ASSERT_TRUE(platform::GetFolderPath(c.csidl, a)) << c.csidl;
    ASSERT_TRUE(platform::GetSpecialFolderPath(c.csidl, b)) << c.csidl;
    std::u16string path(a), tail(c.tail);
    EXPECT_EQ(path, std::u16string(b));
    // Guards the substring below, whose start would wrap around if the path were shorter than the
    // tail.
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(CompareNoCase(path.substr(path.size() - tail.size()).c_str(), tail.c_str()), 0)
        << Utf8(path);
    EXPECT_TRUE(FileExists(a)) << Utf8(path);
  }
}
