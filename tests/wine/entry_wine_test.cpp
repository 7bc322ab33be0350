// The real uninstall.exe started as the installer and the batch file start it.
#include <gtest/gtest.h>

#include "wine/process_driver.h"

namespace {
class Entry : public ::testing::Test {
 protected:
  void SetUp() override { folder = MakeInstallFolder(L"NvxEntryTest"); }
  void TearDown() override { RemoveTree(folder); }
  std::wstring Exe() const { return folder + L"\\uninstall.exe"; }

  // Runs /warning, closes the box it shows, and answers its caption and text.
  std::pair<std::wstring, std::wstring> Warning(const wchar_t* caption) {
    StartedProcess p = Start(Exe(), L"/warning");
    HWND box = WaitForWindow(p.id, caption);
    EXPECT_NE(box, nullptr) << "no message box";
    std::pair<std::wstring, std::wstring> shown;
    if (box) {
      shown = {WindowText(box), MessageBoxText(box)};
      PressButton(box, IDOK);
    }
    EXPECT_EQ(WaitForExit(p), 0);
    return shown;
  }

  std::wstring folder;
};
}  // namespace

TEST_F(Entry, WarningShowsTheMessageAndEnds) {
  auto [caption, text] = Warning(L"Uninstall Norvex");
  EXPECT_EQ(caption, L"Uninstall Norvex");
  EXPECT_EQ(text.find(L"Norvex has been uninstalled.\n"), 0u) << text.size();
  EXPECT_NE(text.find(Exe()), std::wstring::npos) << "the message names the executable";
}

TEST_F(Entry, WaitEndsAfterTwoSeconds) {
  DWORD start = GetTickCount();
  StartedProcess p = Start(Exe(), L"/wait");
  EXPECT_EQ(WaitForExit(p), 0);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 1900u);
  EXPECT_LT(elapsed, 10000u);
}

TEST_F(Entry, ATranslatedLibraryChangesTheWarning) {
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\lang\\de\\nvxlng.dll", folder));
  auto [caption, text] = Warning(L"Norvex deinstallieren");
  EXPECT_EQ(caption, L"Norvex deinstallieren");
  EXPECT_EQ(text.find(L"Norvex wurde deinstalliert.\nDie Datei "), 0u);
}

TEST_F(Entry, UnknownSwitchRunsNoModeAndEndsWithZero) {
  StartedProcess p = Start(Exe(), L"/unknown");
  EXPECT_EQ(WaitForExit(p), 0);
}

TEST_F(Entry, ALanguageFileBesideTheExecutableChangesTheWarning) {
  // UTF-16LE with its mark, some bytes before the marker and a right-to-left switch turned off
  // again: the texts come from the file, the rest from the executable.
  std::wstring text =
      L"\xFEFF; Norvex language file\r\n*** messages ***\r\n***messages***\r\n"
      L":DIRECTION RTL\r\n:DIRECTION LTR\r\n"
      L"IDS_UNINSTALLNVX \"D\x00E9sinstaller \\\"Norvex\\\"\"\r\n"
      L"IDS_UNINSTALLCOMPLETED\tNorvex a \x00E9t\x00E9 d\x00E9sinstall\x00E9.\r\n";
  HANDLE file = CreateFileW((folder + L"\\uninstall.lng").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  // The file wins over the translated library, which still gives the texts the file lacks.
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\lang\\de\\nvxlng.dll", folder));
  auto [caption, shown] = Warning(L"D\x00E9sinstaller \"Norvex\"");
  EXPECT_EQ(caption, L"D\x00E9sinstaller \"Norvex\"");
  EXPECT_EQ(shown.find(L"Norvex a \x00E9t\x00E9 d\x00E9sinstall\x00E9.\nDie Datei "), 0u);
}
