// The integration writers over the real registry and shell, under Wine. This program stands in
// for the tool: the product's files are put beside it, and every path the writers form comes
// from its own location. The checks read the registry through the API, in both views.
#include <windows.h>

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "integration/associations.h"
#include "integration/integration_options.h"
#include "integration/shell_extension.h"
#include "integration/shortcuts.h"
#include "integration/uninstall_entry.h"
#include "lang/string_lookup.h"
#include "platform/modules.h"
#include "settings/registry_access.h"
#include "support/shell_link_file.h"

namespace {
// RRF_SUBKEY_WOW6432KEY and RRF_SUBKEY_WOW6464KEY, which the headers offer only to newer targets.
constexpr DWORD kView32 = 0x00020000;
constexpr DWORD kView64 = 0x00010000;
// The two server class ids, one for the 32-bit view and one for the 64-bit view; they differ only
// in the last group.
const std::wstring kClsid32 = L"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}";
const std::wstring kClsid64 = L"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}";
const std::wstring kAppPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe";
const std::wstring kUninstallEntry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";
const std::wstring kApproved = L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
// Owners the test gives ".zip" and ".gz" before setup; a fresh prefix has neither extension.
const std::wstring kOtherZip = L"NvxWineTest.OtherZip";
const std::wstring kOtherGz = L"NvxWineTest.OtherGz";

// Keys of the shell that setup writes below and that a fresh prefix may lack: the test deletes
// the ones it finds missing before, deepest first, once they are empty again.
const wchar_t* const kShellParents[] = {
    L"Drive\\shellex\\DragDropHandlers", L"Drive\\shellex", L"Drive",
    L"Folder\\shellex\\DragDropHandlers", L"Folder\\shellex\\ContextMenuHandlers", L"Folder\\shellex",
    L"exefile\\shellex\\PropertySheetHandlers", L"exefile\\shellex",
    L"*\\shellex\\ContextMenuHandlers", L"lnkfile\\shellex\\ContextMenuHandlers",
};

// Reads a REG_SZ value into a 2048-character buffer; a null name reads the key's default value,
// and view adds an RRF view flag. A missing value, another type or a longer string all give
// nullopt.
std::optional<std::wstring> Text(HKEY root, const std::wstring& key, const wchar_t* name, DWORD view = 0) {
  wchar_t data[2048];
  DWORD size = sizeof data;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | view, nullptr, data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

// Same as Text for a REG_DWORD; nullopt on any failure, so a stored 0 and a missing value stay
// distinct.
std::optional<DWORD> Number(HKEY root, const std::wstring& key, const wchar_t* name, DWORD view = 0) {
  DWORD data = 0, size = sizeof data;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD | view, nullptr, &data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return data;
}

// The read helpers take the view as an RRF flag, but RegOpenKeyExW wants it in the access mask:
// kView64 gives KEY_WOW64_64KEY, kView32 gives KEY_WOW64_32KEY, 0 gives 0 (the default view).
REGSAM Sam(DWORD view) { return view == kView64 ? KEY_WOW64_64KEY : view == kView32 ? KEY_WOW64_32KEY : 0; }

bool Exists(HKEY root, const std::wstring& key, DWORD view = 0) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | Sam(view), &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// Gives 0 both for a missing key and for a key with no values; only the number of values is asked
// for.
DWORD ValueCount(HKEY root, const std::wstring& key, DWORD view) {
  HKEY handle = nullptr;
  DWORD count = 0;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | Sam(view), &handle) != ERROR_SUCCESS) return 0;
  RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(handle);
  return count;
}

// The size is in bytes and includes the terminator: a 4-character text gives (4 + 1) * 2 = 10. The
// message names the key that failed.
void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& text) {
  ASSERT_EQ(RegSetKeyValueW(root, key.c_str(), name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2)),
            ERROR_SUCCESS)
      << std::string(key.begin(), key.end());
}

// Unlike the helpers above, view here is already a REGSAM. The tree is emptied through an open
// handle, then the key itself is deleted; a key that cannot be opened is left alone.
void DeleteTree(HKEY root, const std::wstring& key, REGSAM view = 0) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS) return;
  RegDeleteTreeW(handle, nullptr);
  RegCloseKey(handle);
  RegDeleteKeyExW(root, key.c_str(), view, 0);
}

// The folder of this test program, without a trailing backslash; the writers form their paths from
// this location, so the expected values are built from it too.
std::wstring ExeFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Returns "(missing)" rather than an empty string, so a missing template and an empty file compare
// differently.
std::string Bytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[256];
  DWORD read = 0;
  std::string bytes;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

// CREATE_NEW fails when the file exists, so an existing file is neither overwritten nor reported
// as made, and TearDown then leaves it in place.
bool MakeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return true;
}

bool FileThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Keeps only the low byte of each character; used only for failure messages.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Views the wide buffer as WChar for ApplyIntegration's output parameter.
WChar* Out(wchar_t* s) { return reinterpret_cast<WChar*>(s); }

// What the uninstaller does to the registry and the shell: the writers with an all-false
// record, then the keys they leave.
void RemoveTheIntegration() {
  IntegrationOptions none;
  AssociateAll(none);
  RegisterShellExtensions(true, none);
  CreateShortcuts(none, nullptr, 0, nullptr);
  // The product's own class keys and .rev are deleted as whole trees once the writers have run.
  for (const char16_t* key : {u"Norvex", u"Norvex.ZIP", u"Norvex.REV", u".rev"})
    DeleteKeyTree(RegRoot::ClassesRoot, key);
  DeleteKeyTree(RegRoot::CurrentUser, u"");
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver");
  DeleteKey(RegRoot::LocalMachine, u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe");
}

class IntegrationOnWine : public ::testing::Test {
 protected:
  // OLE is initialized first and released last in TearDown. Process state is reset and both module
  // handles are pointed at this program before any writer runs.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ResetProcessState();
    Resources().ExeInstance = Resources().ResourceInstance = platform::ExecutableModule();
    folder = ExeFolder();
    archiver = folder + L"\\Norvex.exe";
    for (const wchar_t* name : {L"Norvex.exe", L"nvxext.dll", L"nvxext64.dll", L"Nvx.txt"}) {
      std::wstring path = folder + L"\\" + name;
      if (MakeFile(path, "MZ")) made.push_back(path);
    }
    // Records which shell parents were absent before setup. TearDown removes them with
    // RegDeleteKeyW, which cannot remove a key that still has subkeys, so a parent still in use by
    // something else stays.
    for (const wchar_t* key : kShellParents)
      if (!Exists(HKEY_CLASSES_ROOT, key)) missingParents.push_back(key);
    ASSERT_FALSE(Exists(HKEY_CLASSES_ROOT, L".zip")) << "the test expects a fresh prefix";
    ASSERT_FALSE(Exists(HKEY_CLASSES_ROOT, L".gz"));
    ASSERT_FALSE(Exists(HKEY_CURRENT_USER, L"Software\\Norvex"));
    // Set only after the fresh-prefix checks pass, so TearDown never deletes a .zip or .gz key
    // that existed before this run.
    planted = true;
    // Plants another owner for .zip, with a ShellNew NullFile and a description, and for .gz;
    // setup must save these and removal must bring them back.
    PutText(HKEY_CLASSES_ROOT, L".zip", nullptr, kOtherZip);
    PutText(HKEY_CLASSES_ROOT, L".zip\\ShellNew", L"NullFile", L"");
    PutText(HKEY_CLASSES_ROOT, kOtherZip, nullptr, L"Another program's ZIP archive");
    PutText(HKEY_CLASSES_ROOT, L".gz", nullptr, kOtherGz);
  }

  void TearDown() override {
    RemoveTheIntegration();
    if (planted)
      for (const std::wstring& key : {std::wstring(L".zip"), std::wstring(L".gz"), kOtherZip, kOtherGz})
        DeleteTree(HKEY_CLASSES_ROOT, key);
    for (const std::wstring& key : missingParents) RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    for (const std::wstring& path : made) DeleteFileW(path.c_str());
    DeleteFileW((folder + L"\\nvxnew.dat").c_str());
    DeleteFileW((folder + L"\\zipnew.dat").c_str());
    OleUninitialize();
  }

  // The settings dialog's OK, as far as the integration goes.
  bool Setup(const IntegrationOptions& options) {
    SaveIntegrationOptions(options);
    bool applied = ApplyIntegration(options, Out(groupPath), MAX_PATH);
    WriteUninstallEntry();
    return applied;
  }

  // SetUp asserts that the user key holds no saved settings, so this load yields the default
  // record.
  IntegrationOptions Defaults() {
    IntegrationOptions options;
    LoadIntegrationOptions(options);
    return options;
  }

  std::wstring folder, archiver;
  std::vector<std::wstring> made, missingParents;
  bool planted = false;
  // Stays empty until ApplyIntegration reports the program group folder.
  wchar_t groupPath[MAX_PATH] = L"";
};
}  // namespace

TEST_F(IntegrationOnWine, SetupWithTheDefaultsAndBackWithAnAllFalseRecord) {
  ASSERT_TRUE(Setup(Defaults()));
  HKEY cr = HKEY_CLASSES_ROOT, lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER;

  // Associations, with the former owner saved.
  EXPECT_EQ(Text(cr, L".nvx", nullptr), L"Norvex");
  EXPECT_EQ(Text(cr, L".zip", nullptr), L"Norvex.ZIP");
  EXPECT_EQ(Text(cr, L".tbz2", nullptr), L"Norvex");
  EXPECT_EQ(Text(cr, L".n00", nullptr), L"Norvex");
  EXPECT_EQ(Text(cr, L".n29", nullptr), L"Norvex");
  // The numbered extensions run from .n00 to .n29, so .n30 must be absent.
  EXPECT_FALSE(Exists(cr, L".n30"));
  EXPECT_FALSE(Exists(cr, L".jar")) << "offered unticked";
  // The former owner of .zip is saved under the user key: its type, the ShellNew mark and Exist 1;
  // .nvx, which had no key before, gets Exist 0.
  EXPECT_EQ(Text(cu, L"Software\\Norvex\\Setup\\.zip", L"Type"), kOtherZip);
  EXPECT_EQ(Text(cu, L"Software\\Norvex\\Setup\\.zip", L"ShellNew"), L"*");
  EXPECT_EQ(Number(cu, L"Software\\Norvex\\Setup\\.zip", L"Exist"), 1u);
  EXPECT_EQ(Number(cu, L"Software\\Norvex\\Setup\\.nvx", L"Exist"), 0u);

  // ProgIDs and their open command.
  EXPECT_EQ(Text(cr, L"Norvex", nullptr), L"Norvex archive");
  EXPECT_EQ(Text(cr, L"Norvex.ZIP", nullptr), L"Norvex ZIP archive");
  EXPECT_EQ(Text(cr, L"Norvex.REV", nullptr), L"Norvex recovery volume");
  // Both the program path and %1 are quoted, so paths with spaces stay single arguments.
  EXPECT_EQ(Text(cr, L"Norvex\\shell\\open\\command", nullptr), L"\"" + archiver + L"\" \"%1\"");
  EXPECT_EQ(Text(cr, L"Norvex.ZIP\\DefaultIcon", nullptr), archiver + L",0");
  EXPECT_EQ(Text(cr, L"Norvex.REV\\DefaultIcon", nullptr), archiver + L",1");
  EXPECT_EQ(Text(cr, L".rev", nullptr), L"Norvex.REV");

  // Both servers, each in its view, with their handler names.
  const std::wstring server32 = L"CLSID\\" + kClsid32 + L"\\InProcServer32";
  const std::wstring server64 = L"CLSID\\" + kClsid64 + L"\\InProcServer32";
  // Each server is registered only in its own view: the 32-bit one is absent from the 64-bit view,
  // and the reverse.
  EXPECT_EQ(Text(cr, server32, nullptr, kView32), folder + L"\\nvxext.dll");
  EXPECT_EQ(Text(cr, server32, L"ThreadingModel", kView32), L"Apartment");
  EXPECT_FALSE(Text(cr, server32, nullptr, kView64));
  EXPECT_EQ(Text(cr, server64, nullptr, kView64), folder + L"\\nvxext64.dll");
  EXPECT_EQ(Text(cr, L"CLSID\\" + kClsid64, nullptr, kView64), L"Norvex");
  EXPECT_FALSE(Text(cr, server64, nullptr, kView32));
  EXPECT_EQ(Text(cr, L"*\\shellex\\ContextMenuHandlers\\Norvex32", nullptr), kClsid32);
  EXPECT_EQ(Text(cr, L"*\\shellex\\ContextMenuHandlers\\Norvex", nullptr), kClsid64);
  EXPECT_EQ(Text(cr, L"Drive\\shellex\\DragDropHandlers\\Norvex32", nullptr), kClsid32);
  EXPECT_TRUE(Exists(cr, L"exefile\\shellex\\PropertySheetHandlers\\" + kClsid64));
  EXPECT_EQ(Text(lm, kApproved, kClsid32.c_str(), kView32), L"Norvex shell extension");

  // App Paths in both views; the capabilities in the program's own.
  for (DWORD view : {kView32, kView64}) {
    EXPECT_EQ(Text(lm, kAppPath, nullptr, view), archiver);
    EXPECT_EQ(Text(lm, kAppPath, L"Path", view), folder);
  }
  EXPECT_EQ(Text(lm, L"Software\\Norvex", L"exe32", kView32), archiver);
  EXPECT_EQ(Text(lm, L"Software\\RegisteredApplications", L"Norvex", kView32), L"Software\\Norvex\\Capabilities");
  EXPECT_EQ(Text(lm, L"Software\\Norvex\\Capabilities", L"ApplicationDescription", kView32), L"Norvex");
  EXPECT_EQ(ValueCount(lm, L"Software\\Norvex\\Capabilities\\FileAssociations", kView32), 29u);
  EXPECT_EQ(Text(lm, L"Software\\Norvex\\Capabilities\\FileAssociations", L".zip", kView32), L"Norvex.ZIP");

  // New-menu entries and their templates.
  EXPECT_EQ(Text(cr, L".nvx\\ShellNew", L"FileName"), folder + L"\\nvxnew.dat");
  EXPECT_EQ(Text(cr, L".zip\\ShellNew", L"FileName"), folder + L"\\zipnew.dat");
  // The former owner's NullFile is removed while the product owns the New entry; the all-false
  // pass restores it below.
  EXPECT_FALSE(Text(cr, L".zip\\ShellNew", L"NullFile"));
  // The expected templates are built with explicit lengths so their embedded zero bytes count: 24
  // bytes here, and 4 + 18 = 22 for the ZIP one.
  const char nvx[] = "Nvx!\x1A\x07\x01\x00\xC1\xDF\x5F\x56\x03\x01\x04\x00\x1D\x77\x56\x51\x03\x05\x04\x00";
  EXPECT_EQ(Bytes(folder + L"\\nvxnew.dat"), std::string(nvx, 24));
  EXPECT_EQ(Bytes(folder + L"\\zipnew.dat"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));

  // The uninstall entry.
  EXPECT_EQ(Text(lm, kUninstallEntry, L"DisplayName", kView32), L"Norvex 6.20 beta 3 (32-bit)");
  // Unlike folder, InstallLocation ends in a backslash.
  EXPECT_EQ(Text(lm, kUninstallEntry, L"InstallLocation", kView32), folder + L"\\");
  EXPECT_EQ(Text(lm, kUninstallEntry, L"DisplayIcon", kView32), archiver);
  EXPECT_EQ(Number(lm, kUninstallEntry, L"VersionMinor", kView32), 20u);

  // The program group, reported back.
  std::wstring group = groupPath;
  EXPECT_FALSE(group.empty());
  EXPECT_TRUE(FileThere(group + L"\\Norvex.lnk")) << Narrow(group);
  // The shortcuts load back with what was written into them.
  wchar_t desktop[MAX_PATH];
  // Each shortcut's working folder is expected to be the desktop folder.
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop)));
  std::u16string description(GetString(5115));
  for (const wchar_t* item : {L"\\Norvex.lnk", L"\\Norvex help file.lnk"}) {
    std::wstring link = group + item;
    auto read = ReadShellLinkFile(std::u16string(link.begin(), link.end()));
    ASSERT_TRUE(read.has_value()) << Narrow(link);
    EXPECT_EQ(read->description, description) << Narrow(link);
    EXPECT_EQ(std::wstring(read->workingFolder.begin(), read->workingFolder.end()), desktop);
  }
  auto main = ReadShellLinkFile(std::u16string(group.begin(), group.end()) + u"\\Norvex.lnk");
  ASSERT_TRUE(main.has_value());
  // The target is compared as an ordinal string with case ignored.
  EXPECT_EQ(CompareStringOrdinal(reinterpret_cast<const wchar_t*>(main->target.c_str()), -1, archiver.c_str(), -1, TRUE),
            CSTR_EQUAL);

  // An all-false record gives every extension back and removes the shell extension.
  ASSERT_TRUE(Setup(IntegrationOptions{}));
  EXPECT_EQ(Text(cr, L".zip", nullptr), kOtherZip);
  // The former owner's empty NullFile is back, and the product's FileName is gone.
  EXPECT_EQ(Text(cr, L".zip\\ShellNew", L"NullFile"), L"");
  EXPECT_FALSE(Text(cr, L".zip\\ShellNew", L"FileName"));
  EXPECT_EQ(Text(cr, L".gz", nullptr), kOtherGz);
  EXPECT_FALSE(Exists(cr, L".nvx"));
  EXPECT_FALSE(Exists(cr, L".tgz"));
  EXPECT_FALSE(Exists(cr, L".n00"));
  EXPECT_FALSE(Exists(cr, L".n29"));
  EXPECT_FALSE(Exists(cr, L"CLSID\\" + kClsid32, kView32));
  EXPECT_FALSE(Exists(cr, L"CLSID\\" + kClsid64, kView64)) << "the 64-bit server is unregistered too";
  EXPECT_FALSE(Exists(cr, L"*\\shellex\\ContextMenuHandlers\\Norvex32"));
  EXPECT_FALSE(Exists(cr, L"*\\shellex\\ContextMenuHandlers\\Norvex"));
  EXPECT_FALSE(Text(lm, kApproved, kClsid64.c_str(), kView32));
  // The program group folder itself is removed, not just its shortcuts.
  EXPECT_FALSE(FileThere(group)) << "no program group";
}

TEST_F(IntegrationOnWine, TheRemovalLeavesNoKeyOfTheArchiverInEitherView) {
  ASSERT_TRUE(Setup(Defaults()));
  RemoveTheIntegration();
  HKEY cr = HKEY_CLASSES_ROOT, lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER;
  // Every product key is checked in both views, since the writers use each of them.
  for (DWORD view : {kView32, kView64}) {
    for (const std::wstring& key : {L"CLSID\\" + kClsid32, L"CLSID\\" + kClsid64, std::wstring(L"Norvex"),
                                    std::wstring(L"Norvex.ZIP"), std::wstring(L"Norvex.REV"), std::wstring(L".rev"),
                                    std::wstring(L".nvx"), std::wstring(L".n00"), std::wstring(L".tzst")})
      EXPECT_FALSE(Exists(cr, key, view)) << Narrow(key) << " view " << view;
    for (const std::wstring& key : {kAppPath, kUninstallEntry, std::wstring(L"Software\\Norvex")})
      EXPECT_FALSE(Exists(lm, key, view)) << Narrow(key) << " view " << view;
    EXPECT_FALSE(Text(lm, L"Software\\RegisteredApplications", L"Norvex", view));
    EXPECT_FALSE(Text(lm, kApproved, kClsid32.c_str(), view));
  }
  EXPECT_FALSE(Exists(cu, L"Software\\Norvex"));
  // Removal gives the planted owners back and leaves .gz without a New entry.
  EXPECT_EQ(Text(cr, L".zip", nullptr), kOtherZip);
  EXPECT_EQ(Text(cr, L".zip\\ShellNew", L"NullFile"), L"");
  EXPECT_EQ(Text(cr, L".gz", nullptr), kOtherGz);
  EXPECT_FALSE(Exists(cr, L".gz\\ShellNew")) << "rows other than NVX and ZIP have no New entry";
}
