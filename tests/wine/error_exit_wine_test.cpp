// The error exit of the real tool inside its dialogs: a test copy whose settings entries are
// capped runs out of memory when a dialog's OK saves, and must end with status 8 after writing
// the settings file back, not die unwinding through the dialog's own frames.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "wine/process_driver.h"  // windows.h first

#include "res/dialog_ids.h"

namespace {
// Out of name order, so that the save at exit shows itself by putting the entries in order.
constexpr char kSettings[] = "Global\\SaveSettings=1\r\nGlobal\\Integration=1\r\nGlobal\\AppData=1\r\n";

std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += {c, '\0'};
  return out;
}

std::string FileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ErrorExit : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    folder = MakeInstallFolder(L"NvxExitTest");
    ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\uninstall_capped.exe", folder, L"uninstall.exe"));
    ASSERT_TRUE(WriteBytes(folder + L"\\Norvex.ini", kSettings));
    // The three flags fit; the first entry a dialog adds does not.
    SetEnvironmentVariableW(L"NVX_TEST_SETTINGS_LIMIT", L"3");
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"NVX_TEST_SETTINGS_LIMIT", nullptr);
    if (tool.process) WaitForExit(tool, 5000);
    RemoveTree(folder);
    Clean();
  }
  static void Clean() {
    for (const ProductKey& k : kProductKeys) RegDeleteTreeW(k.root, k.key);
  }
  HWND StartSetup() {
    tool = Start(folder + L"\\uninstall.exe", L"/setup", folder.c_str());
    return WaitForDialog(tool.id, IDC_SETUPHELPTEXT);
  }
  void ExpectTheReleaseRan() {
    EXPECT_EQ(FileBytes(folder + L"\\Norvex.ini"),
              Utf16Le("Global\\AppData=1\r\nGlobal\\Integration=1\r\nGlobal\\SaveSettings=1\r\n"))
        << "the settings file is written back at exit";
  }

  std::wstring folder;
  StartedProcess tool;
};
}  // namespace

TEST_F(ErrorExit, OutOfMemoryInTheSettingsDialogsOkEndsWithStatus8AfterTheRelease) {
  HWND settings = StartSetup();
  ASSERT_NE(settings, nullptr) << "no settings dialog";
  ClickPushButton(settings, IDOK);
  EXPECT_EQ(WaitForExit(tool), 8);
  ExpectTheReleaseRan();
}

TEST_F(ErrorExit, OutOfMemoryInTheItemsDialogsOkEndsWithStatus8AfterTheRelease) {
  HWND settings = StartSetup();
  ASSERT_NE(settings, nullptr) << "no settings dialog";
  ClickPushButton(settings, IDC_SETCONTEXTMENU);
  HWND items = WaitForDialog(tool.id, IDC_CONTEXTNEWZIP);
  ASSERT_NE(items, nullptr) << "no items dialog";
  ClickPushButton(items, IDOK);
  EXPECT_EQ(WaitForExit(tool), 8);
  ExpectTheReleaseRan();
}
