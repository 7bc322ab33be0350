// The real uninstall.exe in setup mode: a silent setup that leaves its settings and entries in
// the registry, and a cancelled one that leaves nothing and says so in its exit status.
#include <gtest/gtest.h>

#include <string>

#include "wine/process_driver.h"

namespace {
struct Key {
  HKEY root;
  const wchar_t* path;
};
// Everything a setup with every option off writes, removed before and after each test.
const Key kWritten[] = {
    {HKEY_CURRENT_USER, L"Software\\Norvex"},
    {HKEY_CLASSES_ROOT, L"Norvex"},
    {HKEY_CLASSES_ROOT, L"Norvex.ZIP"},
    {HKEY_CLASSES_ROOT, L"Norvex.REV"},
    {HKEY_CLASSES_ROOT, L".rev"},
    {HKEY_LOCAL_MACHINE, L"Software\\Norvex"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"},
};
const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";

bool KeyExists(HKEY root, const wchar_t* key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// -1 when the value is missing.
long long Dword(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return -1;
  return value;
}

class SetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    folder = MakeInstallFolder(L"NvxSetupTest");
  }
  void TearDown() override {
    RemoveTree(folder);
    Clean();
  }
  static void Clean() {
    for (const Key& k : kWritten) RegDeleteTreeW(k.root, k.path);
    // Every setup registers the archiver as a default-programs application.
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Norvex");
  }
  std::wstring Exe() const { return folder + L"\\uninstall.exe"; }
  std::wstring folder;
};
}  // namespace

TEST_F(SetupRun, SilentSetupSavesTheChoicesAndEndsWithoutAWindow) {
  // Every association, shortcut and the shell extension off: the run touches little of the prefix.
  StartedProcess p = Start(Exe(), L"/setup /S /initA000000000000000000D0M0P0S0");
  EXPECT_EQ(WaitForExit(p), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.nvx", L"Set"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.001", L"Set"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup", L"ShellExt"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\Links", L"Programs"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup", L"MenuIcons"), 1);  // as loaded
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), Exe());
}

TEST_F(SetupRun, ACancelledSetupWritesNothingAndEndsWithStatus1) {
  StartedProcess p = Start(Exe(), L"/setup");
  HWND dialog = WaitForWindow(p.id, L"Norvex setup");
  ASSERT_NE(dialog, nullptr) << "no settings dialog";
  EXPECT_NE(GetDlgItem(dialog, 5127), nullptr);
  PressButton(dialog, IDCANCEL);
  EXPECT_EQ(WaitForExit(p), 1);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Norvex"));
}
