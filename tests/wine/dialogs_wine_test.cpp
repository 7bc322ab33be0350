// What the built uninstall.exe carries for its dialogs: the three templates, whole, and the help
// file beside it with its two topic pages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "wine/process_driver.h"

namespace {
// Returning TRUE only for WM_INITDIALOG lets the system set the focus. Every other message goes to
// default handling, so the dialogs are built without any of the tool's code.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct Expected {
  const wchar_t* name;
  std::initializer_list<int> ids;
};
}  // namespace

TEST(BuiltDialogs, TheExecutableCarriesItsThreeDialogs) {
  // Loading riched20.dll registers the RichEdit20W class, which SETUPDLG's rich edit control needs
  // to be created.
  ASSERT_NE(LoadLibraryW(L"riched20.dll"), nullptr);
  // Loaded as a data file, so only the resources are read.
  HMODULE exe = LoadLibraryExW((BuildFolder() + L"\\uninstall.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  const Expected dialogs[] = {
      {L"SETUPDLG", {5101, 5118, 5126, 5127, 5128, 5129, 5130, 5131, IDOK, IDCANCEL, IDHELP}},
      {L"SETUPCONTEXTITEMS", {101, 118, 119, 126, 127, 131, IDOK, IDCANCEL, IDHELP}},
      {L"DONEDLG", {IDOK, 5101, 5102, 5103, 5104, 5105, 5106, 5108, 5109}},
  };
  for (const auto& d : dialogs) {
    // Each dialog is made modeless and without an owner, and destroyed at once. The test needs no
    // message loop.
    HWND dialog = CreateDialogParamW(exe, d.name, nullptr, Quiet, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    for (int id : d.ids) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
    DestroyWindow(dialog);
  }
  wchar_t className[32] = {};
  HWND settings = CreateDialogParamW(exe, L"SETUPDLG", nullptr, Quiet, 0);
  ASSERT_NE(settings, nullptr);
  // Control 5127 is the one expected to be the rich edit.
  GetClassNameW(GetDlgItem(settings, 5127), className, 32);
  EXPECT_EQ(std::wstring(className), L"RichEdit20W");
  DestroyWindow(settings);
  FreeLibrary(exe);
}

TEST(BuiltDialogs, TheHelpFileHoldsBothTopicsAndOpens) {
  std::wstring chm = BuildFolder() + L"\\norvex.chm";
  std::ifstream in(chm.c_str(), std::ios::binary);
  ASSERT_TRUE(in) << "no norvex.chm beside uninstall.exe";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Page names stand uncompressed in the file's directory.
  EXPECT_NE(bytes.find("/html/HELPIntegrationSettings.htm"), std::string::npos);
  EXPECT_NE(bytes.find("/html/HELPContextItems.htm"), std::string::npos);

  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // hhctrl.ocx is loaded by its full path in the system folder, and HtmlHelpW is looked up at run
  // time.
  HMODULE viewer = LoadLibraryW((std::wstring(system) + L"\\hhctrl.ocx").c_str());
  ASSERT_NE(viewer, nullptr);
  using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  auto htmlHelp = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpW")));
  ASSERT_NE(htmlHelp, nullptr);
  // The "file::/page" form names a page inside the compiled help file. A returned window is closed
  // again with WM_CLOSE.
  HWND window = htmlHelp(GetDesktopWindow(), (chm + L"::/html/HELPContextItems.htm").c_str(), 0 /* HH_DISPLAY_TOPIC */, 0);
  EXPECT_NE(window, nullptr);
  if (window) SendMessageW(window, WM_CLOSE, 0, 0);
}
