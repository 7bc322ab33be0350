#pragma once
// The system the full cycle runs on, shared by the full-cycle test and the demo of scripts/run:
// the archiver's folder as its installer leaves it, and other programs that owned some archive
// types before the archiver came.
#include <windows.h>

#include <string>

// Lays out the installed archiver in `folder` (made if missing): placeholder program files, the
// two shell-extension servers, the help file and "Uninstall.lst", with a copy of `uninstallExe`
// and of the help file `helpFile` (when given). False when a file cannot be written.
bool LayOutInstallation(const std::wstring& folder, const std::wstring& uninstallExe, const std::wstring& helpFile);

// A fresh scratch folder `root` (%TEMP%\<name>) holding the installed archiver in `folder`
// (root\Norvex), with this build's uninstall.exe and help file, and no other owners planted.
bool LayOutScratchInstallation(const wchar_t* name, std::wstring& root, std::wstring& folder);

// ".zip" (with a New-menu entry), ".7z" and ".iso" owned by other programs, with their ProgIDs.
void PlantOtherOwners();
// Removes what PlantOtherOwners wrote.
void RemoveOtherOwners();

// The ProgIDs PlantOtherOwners gives the three extensions.
extern const wchar_t* const kOtherZipType;
extern const wchar_t* const kOther7zType;
extern const wchar_t* const kOtherIsoType;
