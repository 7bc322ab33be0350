// The real uninstall.exe in setup mode: a user who changes the settings and confirms them, a
// silent setup, a cancelled one, and one in the language of a language file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wine/process_driver.h"  // windows.h first
#include "wine/traces.h"

#include <objbase.h>
#include <shlobj.h>

#include "res/dialog_ids.h"

namespace {
const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";
constexpr wchar_t kCaption[] = L"Norvex setup";

// Where a setup writes: each place down to the first level that a fresh prefix has, in both
// registry views where the 32-bit tool's writes may be redirected.
std::vector<WatchedKey> SetupKeys() {
  std::vector<WatchedKey> keys;
  for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
    for (const wchar_t* key : {L"", L"CLSID", L"*\\shellex\\ContextMenuHandlers", L"folder\\shellex",
                               L"folder\\shellex\\ContextMenuHandlers", L"Directory\\shellex",
                               L"lnkfile\\shellex\\ContextMenuHandlers", L"exefile", L"Drive"})
      keys.push_back({HKEY_CLASSES_ROOT, key, view});
    for (const wchar_t* key : {L"Software", L"Software\\RegisteredApplications",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"})
      keys.push_back({HKEY_LOCAL_MACHINE, key, view});
  }
  keys.push_back({HKEY_CURRENT_USER, L"Software", 0});
  return keys;
}

// The folders that get the shortcuts.
std::vector<std::wstring> ShortcutFolders() {
  std::vector<std::wstring> folders;
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU,
                    CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS})
    folders.push_back(ShellFolder(csidl));
  return folders;
}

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

std::wstring Text(HKEY root, const wchar_t* key, const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"<missing>";
  return text;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A value of the uninstall entry as seen in one registry view: the text of a string, the number
// of a DWORD, "<missing>" when the view does not hold it.
std::wstring EntryValue(REGSAM view, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return L"<missing>";
  BYTE data[4096] = {};
  DWORD type = 0, size = sizeof data - sizeof(wchar_t);
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return L"<missing>";
  if (type == REG_DWORD) return std::to_wstring(*reinterpret_cast<DWORD*>(data));
  return type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : L"<other type>";
}

unsigned long long FolderBytes(const std::wstring& folder) {
  unsigned long long bytes = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      bytes += FolderBytes(folder + L"\\" + name);
    else
      bytes += (unsigned long long)found.nFileSizeHigh << 32 | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return bytes;
}

// Every file below the folder, in KB rounded up.
unsigned long long FolderKb(const std::wstring& folder) { return (FolderBytes(folder) + 1023) / 1024; }

bool WriteBytes(const std::wstring& path, const void* bytes, DWORD size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes, size, &written, nullptr);
  CloseHandle(f);
  return ok && written == size;
}

// The target of a shortcut file, "" when it cannot be loaded as one.
std::wstring LinkTarget(const std::wstring& link) {
  std::wstring target;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink))))
    return target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
        SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
      target = path;
    file->Release();
  }
  shellLink->Release();
  return target;
}

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM processId) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == DWORD(processId)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Closes the windows of a process as a user would, and ends it if it does not go.
void CloseProcess(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
  if (!process) return;
  EnumWindows(CloseWindowOf, LPARAM(id));
  if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "process " << id << " did not end when its windows were closed";
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
  }
  CloseHandle(process);
}

class SetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    CoInitialize(nullptr);
    registry.emplace(SetupKeys());
    files.emplace(ShortcutFolders());
    folder = MakeInstallFolder(L"NvxSetupTest");
    // The files the shortcuts and the shell extension point to: only those that exist are used.
    for (const wchar_t* name : {L"\\Norvex.exe", L"\\nvxext.dll", L"\\nvxext64.dll"})
      ASSERT_TRUE(WriteBytes(folder + name, "MZ", 2));
  }
  void TearDown() override {
    if (tool.process) Finish(0);  // a test that stopped half-way leaves its run waiting
    for (DWORD child : started) CloseProcess(child);
    RemoveTree(folder);
    files->RemoveAdded();
    registry->RemoveAdded();
    Clean();
    CoUninitialize();
  }
  static void Clean() {
    for (const ProductKey& k : kProductKeys) RegDeleteTreeW(k.root, k.key);
  }
  std::wstring Exe() const { return folder + L"\\uninstall.exe"; }

  // Starts the tool in its folder, as the installer does.
  DWORD Run(const wchar_t* arguments) {
    tool = Start(Exe(), arguments, folder.c_str());
    return tool.id;
  }
  // Waits for the end of the run (ends it after the time-out); what it started and left running
  // is closed at tear-down.
  int Finish(DWORD milliseconds = 30000) {
    DWORD id = tool.id;
    int status = WaitForExit(tool, milliseconds);
    started = ProcessesStartedBy(id);
    return status;
  }

  std::wstring folder;
  std::optional<RegistryTraces> registry;
  std::optional<FolderTraces> files;
  StartedProcess tool;
  std::vector<DWORD> started;
};

bool IsOurs(const wchar_t* extension) {
  std::wstring owner = Text(HKEY_CLASSES_ROOT, extension, nullptr);
  return owner == L"Norvex" || owner == L"Norvex.ZIP";
}
}  // namespace

TEST_F(SetupRun, AUserChangesTheSettingsAndTheContextItemsAndConfirms) {
  DWORD id = Run(L"/setup");
  HWND settings = WaitForDialog(id, IDC_SETUPHELPTEXT);
  ASSERT_NE(settings, nullptr) << "no settings dialog";
  EXPECT_EQ(WindowText(settings), kCaption);
  ASSERT_TRUE(IsTicked(settings, IDC_ASSOCZIP)) << "offered ticked";
  ASSERT_FALSE(IsTicked(settings, IDC_LINKDESKTOP));
  ClickCheckBox(settings, IDC_ASSOCZIP);
  ClickCheckBox(settings, IDC_LINKDESKTOP);
  EXPECT_FALSE(IsTicked(settings, IDC_ASSOCZIP));
  EXPECT_TRUE(IsTicked(settings, IDC_LINKDESKTOP));

  ClickPushButton(settings, IDC_SETCONTEXTMENU);
  HWND items = WaitForDialog(id, IDC_CONTEXTNEWZIP);
  ASSERT_NE(items, nullptr) << "no context items dialog";
  EXPECT_EQ(WindowText(items), L"Context menu items");
  EXPECT_EQ(GetWindow(items, GW_OWNER), settings) << "modal to the settings dialog";
  EXPECT_FALSE(IsWindowEnabled(settings));
  ASSERT_TRUE(IsTicked(items, IDC_CONTEXTNEWZIP));
  ClickCheckBox(items, IDC_CONTEXTNEWZIP);
  EXPECT_FALSE(IsTicked(items, IDC_CONTEXTNEWZIP));
  ClickPushButton(items, IDOK);
  ASSERT_TRUE(WaitUntilClosed(items));

  ClickPushButton(settings, IDOK);
  ASSERT_TRUE(WaitUntilClosed(settings));
  HWND done = WaitForDialog(id, IDC_THANKS);
  ASSERT_NE(done, nullptr) << "no completion dialog";
  EXPECT_EQ(WindowText(done), kCaption);
  EXPECT_EQ(ControlText(GetDlgItem(done, IDC_INSTFOLDERPATH)), folder);
  ClickPushButton(done, IDOK);
  ASSERT_TRUE(WaitUntilClosed(done));
  // The 32-bit tool on a 64-bit system says so once the completion dialog is closed.
  HWND notice = WaitForDialog(id, 0xFFFF);
  ASSERT_NE(notice, nullptr) << "no notice about the 32-bit version";
  EXPECT_NE(MessageBoxText(notice).find(L"64-bit"), std::wstring::npos);
  PressButton(notice, IDOK);
  ASSERT_EQ(Finish(), 0);

  // ".zip" is left alone, the other types offered ticked are the archiver's.
  EXPECT_FALSE(IsOurs(L".zip"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L".zip\\ShellNew")) << "no New menu entry for ZIP";
  for (const wchar_t* extension : {L".nvx", L".cab", L".7z", L".tgz", L".tbz2", L".iso", L".zipx", L".001"})
    EXPECT_TRUE(IsOurs(extension)) << std::string(extension, extension + wcslen(extension));
  EXPECT_FALSE(IsOurs(L".jar")) << "offered unticked";
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, L".nvx\\ShellNew", L"FileName"), folder + L"\\nvxnew.dat");
  const wchar_t* const setup = L"Software\\Norvex\\Setup";
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.zip", L"Set"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.nvx", L"Set"), 1);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\Links", L"Desktop"), 1);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, setup, L"ShellExt"), 1);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\MenuItems", L"NewZIP"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\MenuItems", L"NewNVX"), 1);
  EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\MenuItems", L"AlwaysArc"), L"*.iso");
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), Exe());

  // A fresh user has no desktop link of his own: the all users' desktop gets it.
  std::wstring desktopLink = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Norvex.lnk";
  EXPECT_EQ(LinkTarget(desktopLink), folder + L"\\Norvex.exe");
  EXPECT_FALSE(Exists(ShellFolder(CSIDL_COMMON_STARTMENU) + L"\\Norvex.lnk")) << "not asked for";
  EXPECT_EQ(LinkTarget(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Norvex\\Norvex.lnk"), folder + L"\\Norvex.exe");
  // Explorer shows the program group; the window is closed at tear-down.
  HWND group = nullptr;
  for (DWORD child : started)
    if (!group) group = WaitForWindow(child, L"Norvex");
  EXPECT_NE(group, nullptr) << "the program group is not shown";
}

TEST_F(SetupRun, SilentSetupSavesTheChoicesAndEndsWithoutAWindow) {
  // Every association and the shell extension off, the program group on: silent mode must not
  // open it.
  Run(L"/setup /S /initA000000000000000000D0M0P1S0");
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(started.empty()) << "a silent setup opens no window";
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.nvx", L"Set"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.001", L"Set"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup", L"ShellExt"), 0);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\Links", L"Programs"), 1);
  EXPECT_EQ(Dword(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup", L"MenuIcons"), 1);  // as loaded
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), Exe());
  // What package managers and deployment tools read: the 32-bit tool's entry lives in the 32-bit
  // view, where Windows lists it; the 64-bit view has none.
  EXPECT_EQ(EntryValue(KEY_WOW64_32KEY, L"QuietUninstallString"), L"\"" + Exe() + L"\" /S");
  EXPECT_EQ(EntryValue(KEY_WOW64_32KEY, L"EstimatedSize"), std::to_wstring(FolderKb(folder)));
  EXPECT_NE(EntryValue(KEY_WOW64_32KEY, L"EstimatedSize"), L"0");
  EXPECT_EQ(EntryValue(KEY_WOW64_64KEY, L"QuietUninstallString"), L"<missing>");
  EXPECT_EQ(EntryValue(KEY_WOW64_64KEY, L"EstimatedSize"), L"<missing>");
  EXPECT_TRUE(Exists(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Norvex\\Norvex.lnk"));
}

TEST_F(SetupRun, ACancelledSetupWritesNothingAndEndsWithStatus1) {
  HWND dialog = WaitForDialog(Run(L"/setup"), IDC_SETUPHELPTEXT);
  ASSERT_NE(dialog, nullptr) << "no settings dialog";
  PressButton(dialog, IDCANCEL);
  EXPECT_EQ(Finish(), 1);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Norvex"));
}

TEST_F(SetupRun, ALanguageFileChangesTheCaptionAndTheTextsOfTheDialog) {
  // UTF-16LE with its mark: a DIALOG section for the settings dialog, and a key of another
  // dialog that must not reach this one.
  std::wstring text =
      L"\xFEFF***messages***\r\n:DIALOG SETUPDLG\r\n"
      L"CAPTION \"Norvex \x00FCber alles einrichten\"\r\n"
      L"IDC_LINKDESKTOP, \"Auf den &Desktop\"\r\n"
      L"IDC_ASSOCWITH \"Norvex verkn\x00FCpfen mit\"\r\n"
      L":DIALOG DONEDLG\r\nIDC_THANKS \"Danke!\"\r\n";
  ASSERT_TRUE(WriteBytes(folder + L"\\uninstall.lng", text.data(), DWORD(text.size() * sizeof(wchar_t))));
  HWND dialog = WaitForDialog(Run(L"/setup"), IDC_SETUPHELPTEXT);
  ASSERT_NE(dialog, nullptr) << "no settings dialog";
  EXPECT_EQ(WindowText(dialog), L"Norvex \x00FCber alles einrichten");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_LINKDESKTOP)), L"Auf den &Desktop");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_ASSOCWITH)), L"Norvex verkn\x00FCpfen mit");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_LINKSTARTMENU)), L"Add to &Start menu") << "from the template";
  PressButton(dialog, IDCANCEL);
  EXPECT_EQ(Finish(), 1);
}

namespace {
bool RunsWithFullToken() {
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  bool ok = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
            GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  if (token) CloseHandle(token);
  return ok && elevation.TokenIsElevated;
}

// The command lines of the runs of the marker program, one a line.
std::wstring MarkerRuns(const wchar_t* marker) {
  std::wstring text;
  HANDLE f = CreateFileW(marker, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  wchar_t buffer[4096] = {};
  DWORD read = 0;
  if (ReadFile(f, buffer, sizeof buffer - sizeof(wchar_t), &read, nullptr)) text.assign(buffer, read / sizeof(wchar_t));
  CloseHandle(f);
  return text;
}

void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}
}  // namespace

// The user's language folder names a program as the home page and holds a licence of its own;
// the tool, elevated (Wine gives every process the full administrator token), runs nothing of it
// and opens the installed licence. Text files open with the marker program too, so that the
// licence opened shows which file it was.
TEST_F(SetupRun, TheElevatedCompletionDialogOpensNothingFromTheLanguageFolder) {
  ASSERT_TRUE(RunsWithFullToken()) << "the tool would not run elevated";
  const wchar_t kMarker[] = L"C:\\nvx_marker_ran.txt";
  DeleteFileW(kMarker);
  const std::wstring lang = folder + L"-lang";
  RemoveTree(lang);  // a run that stopped half-way
  ASSERT_TRUE(CreateDirectoryW(lang.c_str(), nullptr));
  const std::wstring marker = lang + L"\\run_marker.exe";
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\lang\\run_marker.exe", lang));
  // A language file's texts take "\\" for a backslash.
  std::wstring escaped;
  for (wchar_t c : marker) escaped += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
  std::wstring text = L"\xFEFF***messages***\r\n:STRINGS\r\nIDS_HOMEURL \"" + escaped + L"\"\r\n";
  ASSERT_TRUE(WriteBytes(lang + L"\\uninstall.lng", text.data(), DWORD(text.size() * sizeof(wchar_t))));
  ASSERT_TRUE(WriteBytes(lang + L"\\license.txt", "the language folder's licence", 29));
  ASSERT_TRUE(WriteBytes(folder + L"\\license.txt", "the installed licence", 21));
  PutText(HKEY_CURRENT_USER, L"Software\\Norvex\\General", L"LanguageFolder", lang);
  // Wine's shell reads file types from the machine's classes only.
  const bool hadTextType = KeyExists(HKEY_CLASSES_ROOT, L".txt");
  const std::wstring textType = Text(HKEY_CLASSES_ROOT, L".txt", nullptr);
  PutText(HKEY_CLASSES_ROOT, L".txt", nullptr, L"NvxTestText");
  PutText(HKEY_CLASSES_ROOT, L"NvxTestText\\shell\\open\\command", nullptr, L"\"" + marker + L"\" \"%1\"");

  DWORD id = Run(L"/setup");
  HWND settings = WaitForDialog(id, IDC_SETUPHELPTEXT);
  ASSERT_NE(settings, nullptr) << "no settings dialog";
  ClickPushButton(settings, IDOK);
  ASSERT_TRUE(WaitUntilClosed(settings));
  HWND done = WaitForDialog(id, IDC_THANKS);
  ASSERT_NE(done, nullptr) << "no completion dialog";
  ClickPushButton(done, IDC_HOMEPAGE);
  ClickPushButton(done, IDC_VIEWLICENSE);
  // The clicks are handled in order: once the licence is open, the home page's click is done.
  std::wstring runs;
  for (int i = 0; i < 100 && runs.empty(); ++i, Sleep(100)) runs = MarkerRuns(kMarker);
  Sleep(500);
  runs = MarkerRuns(kMarker);
  EXPECT_EQ(runs, L"\"" + marker + L"\" \"" + folder + L"\\license.txt\"\n")
      << "one run, for the installed licence, and none for the home page";
  ClickPushButton(done, IDOK);
  ASSERT_TRUE(WaitUntilClosed(done));
  if (HWND notice = WaitForDialog(id, 0xFFFF)) PressButton(notice, IDOK);
  EXPECT_EQ(Finish(), 0);
  // The program group's window is up before it is closed at tear-down.
  for (DWORD child : started) WaitForWindow(child, L"Norvex", 5000);
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"NvxTestText");
  if (!hadTextType)
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".txt");
  else if (textType != L"<missing>")
    PutText(HKEY_CLASSES_ROOT, L".txt", nullptr, textType);
  else
    RegDeleteKeyValueW(HKEY_CLASSES_ROOT, L".txt", nullptr);
  DeleteFileW(kMarker);
  RemoveTree(lang);
}
