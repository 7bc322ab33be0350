/*
 * Builds the machine state the full cycle starts from. It lays out a scratch installation folder
 * of placeholder files, copies of the built uninstaller and help file, and an "Uninstall.lst". It
 * can also write HKCR entries that give .zip, .7z and .iso to other programs.
 * LayOutScratchInstallation makes a fresh folder under the temp path and then removes any other
 * owners, so a test that wants them calls PlantOtherOwners afterwards. RemoveOtherOwners undoes
 * them by deleting whole keys.
 */
#include "wine/cycle/demo_system.h"

#include <string>

#include "wine/process_driver.h"

const wchar_t* const kOtherZipType = L"OtherArchiver.Zip";
const wchar_t* const kOther7zType = L"OtherArchiver.7z";
const wchar_t* const kOtherIsoType = L"DiscTool.Image";

namespace {
// Writes a REG_SZ value under HKCR and creates the key if needed; a null name sets the key's
// default value. The byte count includes the terminating null. If the key cannot be created,
// nothing is written and no error is reported.
void PutString(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

struct OtherType {
  const wchar_t* extension;
  // Points at one of the exported ProgID constants, so the table and the header's names share one
  // string.
  const wchar_t* const* progId;
  const wchar_t* description;
  const wchar_t* program;
};
const OtherType kOtherTypes[] = {
    {L".zip", &kOtherZipType, L"Other archiver ZIP archive", L"C:\\Program Files\\OtherArchiver\\other.exe"},
    {L".7z", &kOther7zType, L"Other archiver 7z archive", L"C:\\Program Files\\OtherArchiver\\other.exe"},
    {L".iso", &kOtherIsoType, L"Disc image", L"C:\\Program Files\\DiscTool\\disctool.exe"},
};
}  // namespace

bool LayOutInstallation(const std::wstring& folder, const std::wstring& uninstallExe, const std::wstring& helpFile) {
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\Formats").c_str(), nullptr);
  // Placeholders: the tool registers these files and points shortcuts at them, but never runs them.
  const char* const placeholders[] = {"Norvex.exe", "nvxext.dll", "nvxext64.dll", "Nvx.txt", "WhatsNew.txt",
                                      "license.txt", "Formats\\zip.fmt", "Formats\\7z.fmt"};
  std::string list;
  for (const char* name : placeholders) {
    std::wstring wide(name, name + strlen(name));
    // The first placeholder that cannot be written ends the layout with false, before any copy is
    // made.
    if (!WriteBytes(folder + L"\\" + wide, std::string("placeholder of the Norvex file ") + name + "\r\n")) return false;
  }
  if (!CopyFileW(uninstallExe.c_str(), (folder + L"\\uninstall.exe").c_str(), FALSE)) return false;
  if (!helpFile.empty() && !CopyFileW(helpFile.c_str(), (folder + L"\\Norvex.chm").c_str(), FALSE)) return false;
  // What the installer wrote, and so lists: its files, the folder that holds some of them, and
  // the New-menu templates that setup writes beside the tool.
  for (const char* name : placeholders) list += std::string(name) + "\r\n";
  list += "Formats\r\nNorvex.chm\r\nnvxnew.dat\r\nzipnew.dat\r\nuninstall.exe\r\nUninstall.lst\r\n";
  return WriteBytes(folder + L"\\Uninstall.lst", list);
}

void PlantOtherOwners() {
  for (const OtherType& t : kOtherTypes) {
    // The extension's default value names its ProgID. For example, .zip names OtherArchiver.Zip,
    // whose open command becomes "\"C:\Program Files\OtherArchiver\other.exe\" \"%1\"" and whose
    // icon is the program's first icon (",0").
    PutString(t.extension, nullptr, *t.progId);
    PutString(*t.progId, nullptr, t.description);
    std::wstring command = L"\"" + std::wstring(t.program) + L"\" \"%1\"";
    PutString((std::wstring(*t.progId) + L"\\shell\\open\\command").c_str(), nullptr, command);
    PutString((std::wstring(*t.progId) + L"\\DefaultIcon").c_str(), nullptr, std::wstring(t.program) + L",0");
  }
  // Explorer's New menu makes an empty ZIP file through the other program's entry.
  PutString(L".zip\\ShellNew", L"NullFile", L"");
}

void RemoveOtherOwners() {
  for (const OtherType& t : kOtherTypes) {
    // Deletes the whole extension key with its subkeys, so ShellNew and anything else written
    // under it go too.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, t.extension);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, *t.progId);
  }
}

bool LayOutScratchInstallation(const wchar_t* name, std::wstring& root, std::wstring& folder) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  root = std::wstring(temp) + name;
  folder = root + L"\\Norvex";
  RemoveTree(root);
  CreateDirectoryW(root.c_str(), nullptr);
  bool laid = LayOutInstallation(folder, BuildFolder() + L"\\uninstall.exe", BuildFolder() + L"\\norvex.chm");
  RemoveOtherOwners();
  return laid;
}
