// The real uninstall.exe removing an installation: the listed files, a file in use, the registry,
// and the command interpreter it leaves behind to remove the executable and its folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wine/process_driver.h"

namespace {
constexpr wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingMoves[] = L"PendingFileRenameOperations";
constexpr wchar_t kCaption[] = L"Uninstall Norvex";

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp, n);
}

// Where the tool once wrote its self-removal script; anyone may plant a file or folder there.
std::wstring OldBatchFile() { return TempFolder() + L"Uninstall_Nvx.Bat"; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The archiver's files as the installer lays them out, and "Uninstall.lst" naming each of them,
// folders before the files they hold.
const char* const kListed[] = {"Formats", "Help", "Help\\html", "Formats\\7z.fmt", "Formats\\zip.fmt",
                               "Help\\html\\index.htm", "Norvex.exe", "nvxext.dll", "readme.txt", "app.dll",
                               "uninstall.exe", "Uninstall.lst"};

void Install(const std::wstring& folder) {
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\uninstall.exe", folder));
  // A real library, so that the test can load it the way Explorer loads a shell extension.
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\lang\\de\\nvxlng.dll", folder, L"app.dll"));
  for (const wchar_t* sub : {L"\\Formats", L"\\Help", L"\\Help\\html"})
    CreateDirectoryW((folder + sub).c_str(), nullptr);
  for (const wchar_t* file : {L"\\Formats\\7z.fmt", L"\\Formats\\zip.fmt", L"\\Help\\html\\index.htm",
                              L"\\Norvex.exe", L"\\nvxext.dll", L"\\readme.txt"})
    ASSERT_TRUE(WriteBytes(folder + file, "installed"));
  std::string list;
  for (const char* entry : kListed) list += std::string(entry) + "\r\n";
  ASSERT_TRUE(WriteBytes(folder + L"\\Uninstall.lst", list));
}

// Registry --------------------------------------------------------------------------------------

void PutString(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), ERROR_SUCCESS)
      << "cannot write the key";
  RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

bool KeyExists(HKEY root, const wchar_t* key) {
  HKEY k;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

bool ValueExists(HKEY root, const wchar_t* key, const wchar_t* name) {
  return RegGetValueW(root, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// What a setup leaves, written by hand in the program's own registry view.
void PlantIntegration(const std::wstring& folder) {
  std::wstring archiver = folder + L"\\Norvex.exe";
  PutString(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup", L"Norvex", L"1");
  PutString(HKEY_CURRENT_USER, L"Software\\Norvex\\General", L"LastFolder", folder.c_str());
  PutString(HKEY_CLASSES_ROOT, L"Norvex\\shell\\open\\command", nullptr, (L"\"" + archiver + L"\" \"%1\"").c_str());
  PutString(HKEY_CLASSES_ROOT, L"Norvex.ZIP\\DefaultIcon", nullptr, (archiver + L",1").c_str());
  PutString(HKEY_CLASSES_ROOT, L"Norvex.REV", nullptr, L"Norvex recovery volume");
  PutString(HKEY_CLASSES_ROOT, L".rev", nullptr, L"Norvex.REV");
  PutString(HKEY_LOCAL_MACHINE, L"Software\\Norvex\\Capabilities", L"ApplicationDescription", L"Norvex");
  PutString(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Norvex", L"Software\\Norvex\\Capabilities");
  PutString(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver",
            L"UninstallString", (folder + L"\\uninstall.exe").c_str());
  PutString(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe", nullptr,
            archiver.c_str());
}

void ExpectNoIntegration() {
  for (const auto& k : kProductKeys) EXPECT_FALSE(KeyExists(k.root, k.key)) << "key left: " << k.key;
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Norvex"));
}

// The strings of PendingFileRenameOperations, the closing empty one left out.
std::vector<std::wstring> PendingMoves() {
  std::vector<std::wstring> strings;
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingMoves, RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS)
    return strings;
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingMoves, RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &size);
  data.resize(size / sizeof(wchar_t));
  for (size_t start = 0; start < data.size();) {
    size_t end = data.find(L'\0', start);
    if (end == std::wstring::npos) end = data.size();
    strings.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  while (!strings.empty() && strings.back().empty() && strings.size() % 2 == 1) strings.pop_back();
  return strings;
}

// The pair scheduled for `path`, from the first occurrence on; empty when it is not there.
std::vector<std::wstring> ScheduledFrom(const std::wstring& path) {
  std::vector<std::wstring> pending = PendingMoves();
  std::wstring wanted = L"\\??\\" + path;
  for (size_t i = 0; i + 1 < pending.size(); i += 2)
    if (_wcsicmp(pending[i].c_str(), wanted.c_str()) == 0)
      return std::vector<std::wstring>(pending.begin() + long(i), pending.end());
  return {};
}

// Processes --------------------------------------------------------------------------------------

// The tool as Windows' list of programs starts it: with no console of its own to pass on, so the
// command interpreter it starts gets a new, hidden one.
StartedProcess StartUninstall(const std::wstring& exe, const std::wstring& arguments) {
  return Start(exe, arguments, nullptr, DETACHED_PROCESS);
}

// The command interpreter that the process started, or 0.
DWORD InterpreterStartedBy(DWORD parent) {
  std::vector<DWORD> found = ProcessesStartedBy(parent, L"cmd.exe");
  return found.empty() ? 0 : found.front();
}

// Waits for the command interpreter to finish its work.
void WaitForInterpreter(DWORD id) {
  ASSERT_NE(id, 0u) << "no command interpreter was started";
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process) {
    EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0) << "the interpreter did not end";
    CloseHandle(process);
  }
}

// An environment variable of this test program, and so of the tool it starts, for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[2048];
    DWORD n = GetEnvironmentVariableW(name, old, 2048);
    had_ = n > 0 && n < 2048;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  std::wstring old_;
  bool had_ = false;
};

// What a restart does to the pending renames.
void Restart() {
  wchar_t command[] = L"wineboot.exe -r";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// A box of the process whose text holds `part`, answered with `button`.
void Answer(DWORD processId, const wchar_t* part, int button) {
  for (int tries = 0; tries < 300; ++tries) {
    HWND box = WaitForWindow(processId, kCaption, 100);
    if (box && MessageBoxText(box).find(part) != std::wstring::npos) {
      PressButton(box, button);
      return;
    }
    Sleep(50);
  }
  ADD_FAILURE() << "no message box saying: " << std::string(part, part + wcslen(part));
}

class UninstallRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TempFolder() + L"NvxUninstallTest";
    RemoveTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
    RemoveTree(root);
    for (const auto& k : kProductKeys) RegDeleteTreeW(k.root, k.key);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Norvex");
  }

  void InstallAt(const wchar_t* name) {
    folder = root + L"\\" + name;
    Install(folder);
    PlantIntegration(folder);
  }
  void HoldLibrary() {
    library = LoadLibraryW((folder + L"\\app.dll").c_str());
    ASSERT_NE(library, nullptr);
  }
  std::wstring In(const wchar_t* name) const { return folder + L"\\" + name; }

  // The listed files and folders, the executable and the list are gone.
  void ExpectInstallationRemovedBut(const std::vector<std::wstring>& left) {
    EXPECT_EQ(Names(folder), left);
    ExpectNoIntegration();
  }
  // A silent run from start to the interpreter's end; the folder and the executable are gone.
  void UninstallSilently() {
    StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"/S");
    DWORD id = p.id;
    EXPECT_EQ(WaitForExit(p), 0);
    WaitForInterpreter(InterpreterStartedBy(id));
    EXPECT_FALSE(Exists(folder)) << "the interpreter removes the executable and the folder";
    ExpectNoIntegration();
  }

  std::wstring root, folder;
  HMODULE library = nullptr;
};
}  // namespace

TEST_F(UninstallRun, SilentUninstallRemovesTheInstallationAndItsFolder) {
  InstallAt(L"Norvex");
  StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"/S");
  DWORD id = p.id;
  EXPECT_EQ(WaitForExit(p), 0);
  WaitForInterpreter(InterpreterStartedBy(id));
  EXPECT_FALSE(Exists(folder)) << "the interpreter removes the executable and the folder";
  ExpectNoIntegration();
}

// A Unix symbolic link, which Wine reports as a reparse point: the stand-in for a junction.
std::string UnixName(const std::wstring& path) {
  using Query = char*(CDECL*)(LPCWSTR);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  char* name = query ? query(path.c_str()) : nullptr;
  if (!name) return {};
  std::string answer = name;
  HeapFree(GetProcessHeap(), 0, name);
  return answer;
}

// Runs a Unix command line and waits for it.
bool RunUnix(const std::string& line) {
  std::wstring command(line.begin(), line.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// The wait on a Unix program may end before its work shows: the link is waited for.
bool LinkAppears(const std::wstring& link) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  for (int i = 0; i < 200 && attributes == INVALID_FILE_ATTRIBUTES; ++i) {
    attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Sleep(25);
  }
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine removes no Unix symbolic link through RemoveDirectoryW: the test does, by Unix means.
void RemoveUnixLinks(const std::vector<std::wstring>& links) {
  for (const auto& link : links) {
    std::string name = UnixName(link);
    if (!name.empty()) RunUnix("Z:\\bin\\rm -f \"" + name + "\"");
  }
  for (int i = 0; i < 200; ++i) {
    bool left = false;
    for (const auto& link : links) {
      DWORD attributes = GetFileAttributesW(link.c_str());
      left |= attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    if (!left) return;
    Sleep(25);
  }
}

bool MakeUnixLink(const std::wstring& target, const std::wstring& link) {
  std::string from = UnixName(target);
  std::string where = UnixName(link.substr(0, link.find_last_of(L'\\')));
  if (from.empty() || where.empty()) return false;
  std::string name = Utf8(link.substr(link.find_last_of(L'\\') + 1));
  if (!RunUnix("Z:\\bin\\ln -s \"" + from + "\" \"" + where + "/" + name + "\"")) return false;
  return LinkAppears(link);
}

// The browser data goes only from the user's own temporary folder, and never through a link:
// a victim's folder named by the user's setting, reached through a link inside the data, or
// through a link on the way to the temporary folder keeps everything.
TEST_F(UninstallRun, TheBrowserDataNeverTakesAnotherFolderWithIt) {
  const std::wstring victim = root + L"\\victim";
  auto plantVictim = [&] {
    CreateDirectoryW(victim.c_str(), nullptr);
    CreateDirectoryW((victim + L"\\Norvex.exe.WebView2").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(victim + L"\\keep.txt", "someone else's"));
    ASSERT_TRUE(WriteBytes(victim + L"\\Norvex.exe.WebView2\\keep.txt", "someone else's"));
  };
  auto victimKept = [&] {
    EXPECT_TRUE(Exists(victim + L"\\keep.txt"));
    EXPECT_TRUE(Exists(victim + L"\\Norvex.exe.WebView2\\keep.txt"));
  };
  const std::wstring own = root + L"\\own temp";
  ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
  ScopedVariable tmp(L"TMP", own), temp(L"TEMP", own);
  plantVictim();
  {
    SCOPED_TRACE("the setting names the victim's folder");
    InstallAt(L"Norvex");
    PutString(HKEY_CURRENT_USER, L"Software\\Norvex\\Paths", L"TempFolder", victim.c_str());
    UninstallSilently();
    victimKept();
  }
  {
    SCOPED_TRACE("a link inside the data");
    InstallAt(L"Norvex");
    const std::wstring data = own + L"\\Norvex.exe.WebView2";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(data + L"\\Local State", "the archiver's"));
    ASSERT_TRUE(MakeUnixLink(victim, data + L"\\Sub"));
    UninstallSilently();
    victimKept();
    EXPECT_FALSE(Exists(data + L"\\Local State")) << "the data goes (the link stays: see RemoveUnixLinks)";
    RemoveUnixLinks({data + L"\\Sub"});
  }
  {
    SCOPED_TRACE("a link on the way");
    InstallAt(L"Norvex");
    const std::wstring linked = root + L"\\linked temp";
    ASSERT_TRUE(MakeUnixLink(victim, linked));
    ScopedVariable tmpLink(L"TMP", linked), tempLink(L"TEMP", linked);
    UninstallSilently();
    victimKept();
    RemoveUnixLinks({linked});
  }
}

// Another process keeps renaming the data's subfolders away and putting links in their place
// while the tool deletes the data: what the links lead to stays.
struct Swapper {
  std::wstring data, spare, victim;
  int folders = 0, swapped = 0, refused = 0;
  volatile LONG stop = 0;
  std::wstring Sub(int i) const { return data + L"\\Sub" + std::to_wstring(i); }
};

DWORD WINAPI SwapFolders(void* context) {
  Swapper& s = *static_cast<Swapper*>(context);
  // From the moment the deletion has begun.
  while (!s.stop && Exists(s.data + L"\\Local State")) Sleep(0);
  while (!s.stop) {
    for (int i = 0; i < s.folders && !s.stop; ++i) {
      // Wine's rename of a Unix link moves what it leads to: its own links are left alone.
      DWORD attributes = GetFileAttributesW(s.Sub(i).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      std::wstring away = s.spare + L"\\away" + std::to_wstring(s.swapped);
      if (!MoveFileW(s.Sub(i).c_str(), away.c_str())) {
        s.refused += GetLastError() == ERROR_SHARING_VIOLATION;
        continue;
      }
      MakeUnixLink(s.victim, s.Sub(i));
      ++s.swapped;
    }
  }
  return 0;
}

TEST_F(UninstallRun, TheBrowserDataNeverFollowsALinkMadeWhileItIsDeleted) {
  Swapper s;
  s.victim = root + L"\\victim";
  ASSERT_TRUE(CreateDirectoryW(s.victim.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(s.victim + L"\\keep.txt", "someone else's"));
  const std::wstring own = root + L"\\racetemp";
  s.spare = root + L"\\spare";
  ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(s.spare.c_str(), nullptr));
  ScopedVariable tmp(L"TMP", own), temp(L"TEMP", own);
  InstallAt(L"Norvex");
  s.data = own + L"\\Norvex.exe.WebView2";
  s.folders = 40;
  ASSERT_TRUE(CreateDirectoryW(s.data.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(s.data + L"\\Local State", "the archiver's"));
  for (int i = 0; i < s.folders; ++i) {
    ASSERT_TRUE(CreateDirectoryW(s.Sub(i).c_str(), nullptr));
    for (int f = 0; f < 20; ++f) ASSERT_TRUE(WriteBytes(s.Sub(i) + L"\\f" + std::to_wstring(f), "the archiver's"));
  }

  HANDLE swapper = CreateThread(nullptr, 0, SwapFolders, &s, 0, nullptr);
  ASSERT_NE(swapper, nullptr);
  UninstallSilently();
  InterlockedExchange(&s.stop, 1);
  WaitForSingleObject(swapper, INFINITE);
  CloseHandle(swapper);
  EXPECT_TRUE(Exists(s.victim + L"\\keep.txt"));
  EXPECT_GT(s.swapped + s.refused, 0) << "the other process never met the deletion";
  std::printf("swapped %d folders, refused %d times\n", s.swapped, s.refused);
  std::vector<std::wstring> links;
  for (int i = 0; i < s.folders; ++i) links.push_back(s.Sub(i));
  RemoveUnixLinks(links);
}

// A language library of the user's language folder, with code in its DllMain, under a version
// lie that once made the tool load it as a program.
TEST_F(UninstallRun, TheLanguageFoldersLibraryRunsNoCode) {
  const wchar_t kMarker[] = L"C:\\nvx_dllmain_ran.txt";
  DeleteFileW(kMarker);
  InstallAt(L"Norvex");
  const std::wstring lang = root + L"\\lang";
  ASSERT_TRUE(CreateDirectoryW(lang.c_str(), nullptr));
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\lang\\code\\nvxlng.dll", lang));
  PutString(HKEY_CURRENT_USER, L"Software\\Norvex\\General", L"LanguageFolder", lang.c_str());
  const wchar_t kVersionLie[] = L"Software\\Wine\\AppDefaults\\uninstall.exe";
  PutString(HKEY_CURRENT_USER, kVersionLie, L"Version", L"winxp");
  StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"/wait");
  EXPECT_EQ(WaitForExit(p), 0);
  RegDeleteTreeW(HKEY_CURRENT_USER, kVersionLie);
  EXPECT_FALSE(Exists(kMarker)) << "DllMain ran";
  DeleteFileW(kMarker);
}

// The paths reach the interpreter through its environment, whole. (A folder named after a defined
// variable, "%PATH%", is left out: Wine's cmd expands variables again inside a value, Windows'
// does not.)
TEST_F(UninstallRun, FolderNamesWithUmlautsPercentAndForeignLettersAreRemovedToo) {
  for (const wchar_t* name : {L"N\u00F6rvex \u00DC 100%", L"\u0100rchiver 50% \u00DC", L"%NVX_UNSET%"}) {
    SCOPED_TRACE(std::to_string(wcslen(name)) + " characters");
    InstallAt(name);
    UninstallSilently();
  }
}

// An executable that cannot be deleted (held open here) survives the five tries: the interpreter
// runs it with /warning, which tells the user.
TEST_F(UninstallRun, AnExecutableThatSurvivesIsReported) {
  InstallAt(L"Norvex");
  StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"");
  DWORD id = p.id;
  HANDLE held = CreateFileW(In(L"uninstall.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Answer(id, L"Do you want to remove Norvex", IDYES);
  EXPECT_EQ(WaitForExit(p), 0);
  DWORD interpreter = InterpreterStartedBy(id);
  ASSERT_NE(interpreter, 0u);
  DWORD warning = 0;
  for (int i = 0; i < 200 && !warning; ++i) {
    for (DWORD child : ProcessesStartedBy(interpreter, L"uninstall.exe"))
      if (HWND box = WaitForWindow(child, kCaption, 50)) {
        warning = child;
        EXPECT_NE(MessageBoxText(box).find(L"could not be deleted"), std::wstring::npos);
      }
    Sleep(50);
  }
  ASSERT_NE(warning, 0u) << "no warning";
  Answer(warning, L"could not be deleted", IDOK);
  WaitForInterpreter(interpreter);
  CloseHandle(held);
  EXPECT_TRUE(Exists(In(L"uninstall.exe")));
}

// A user who can write to the temporary folder plants what the tool once wrote there: a file
// they hold open for writing, or a folder. Neither is used, and self-removal goes on.
TEST_F(UninstallRun, WhatIsPlantedUnderTheOldScriptNameIsNeitherUsedNorInTheWay) {
  InstallAt(L"Norvex");
  const std::string planted = "@echo planted > \"" + Utf8(root) + "\\ran.txt\"\r\n";
  ASSERT_TRUE(WriteBytes(OldBatchFile(), planted));
  HANDLE held = CreateFileW(OldBatchFile().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  UninstallSilently();
  CloseHandle(held);
  EXPECT_FALSE(Exists(root + L"\\ran.txt"));
  std::string kept(planted.size(), '\0');
  HANDLE read = CreateFileW(OldBatchFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD got = 0;
  if (read != INVALID_HANDLE_VALUE) {
    ReadFile(read, kept.data(), DWORD(kept.size()), &got, nullptr);
    CloseHandle(read);
  }
  EXPECT_EQ(kept, planted) << "the planted file is not rewritten";
  DeleteFileW(OldBatchFile().c_str());

  InstallAt(L"Norvex");
  ASSERT_TRUE(CreateDirectoryW(OldBatchFile().c_str(), nullptr));
  UninstallSilently();
  RemoveDirectoryW(OldBatchFile().c_str());
}

// The user's own environment, which an elevated process inherits, names another interpreter.
TEST_F(UninstallRun, APoisonedComspecIsNotRun) {
  InstallAt(L"Norvex");
  ASSERT_TRUE(CopyInto(BuildFolder() + L"\\tests\\empty_program.exe", root, L"evil.exe"));
  ScopedVariable comspec(L"COMSPEC", root + L"\\evil.exe");
  UninstallSilently();  // finds its interpreter by the name cmd.exe
}

// Temporary folders and installation folders whose names the interpreter would take for
// commands, escapes or variables; "q&x" has a "q.bat" beside it that a lost quote would run.
TEST_F(UninstallRun, TemporaryAndInstallationFoldersWithCommandCharacters) {
  ASSERT_TRUE(WriteBytes(root + L"\\q.bat", "@echo planted > \"" + Utf8(root) + "\\ran.txt\"\r\n"));
  for (const wchar_t* name : {L"R&D", L"q&x", L"a^b(c)", L"50% off", L"\u00DCn\u00EF"}) {
    SCOPED_TRACE(Utf8(name));
    std::wstring temp = root + L"\\" + name;
    ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
    ScopedVariable tmp(L"TMP", temp), tempVariable(L"TEMP", temp);
    InstallAt((std::wstring(name) + L"\\" + name).c_str());
    UninstallSilently();
    EXPECT_EQ(Names(temp), std::vector<std::wstring>{}) << "nothing is left in the temporary folder";
    EXPECT_FALSE(Exists(root + L"\\ran.txt"));
  }
}

TEST_F(UninstallRun, SilentUninstallRenamesAFileInUseAndSchedulesIt) {
  InstallAt(L"Norvex");
  HoldLibrary();
  StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"/S");
  DWORD id = p.id;
  EXPECT_EQ(WaitForExit(p), 3010) << "done, and a restart finishes it";
  FreeLibrary(library);
  library = nullptr;
  WaitForInterpreter(InterpreterStartedBy(id));

  // The folder stays for the renamed file; silent mode schedules only the file.
  ExpectInstallationRemovedBut({L"app.dll.0.tmp"});
  EXPECT_EQ(ScheduledFrom(In(L"app.dll.0.tmp")), (std::vector<std::wstring>{L"\\??\\" + In(L"app.dll.0.tmp"), L""}));
  EXPECT_TRUE(ScheduledFrom(folder).empty());

  Restart();
  EXPECT_FALSE(Exists(In(L"app.dll.0.tmp")));
  EXPECT_TRUE(ScheduledFrom(In(L"app.dll.0.tmp")).empty());
}

TEST_F(UninstallRun, AConfirmedUninstallSchedulesTheFileInUseAndThenItsFolder) {
  InstallAt(L"Norvex");
  HoldLibrary();
  StartedProcess p = StartUninstall(In(L"uninstall.exe"), L"");
  DWORD id = p.id;
  Answer(id, L"Do you want to remove Norvex", IDYES);
  Answer(id, L"Windows restarts", IDOK);
  EXPECT_EQ(WaitForExit(p), 3010);
  FreeLibrary(library);
  library = nullptr;
  WaitForInterpreter(InterpreterStartedBy(id));

  ExpectInstallationRemovedBut({L"app.dll.0.tmp"});
  EXPECT_EQ(ScheduledFrom(In(L"app.dll.0.tmp")),
            (std::vector<std::wstring>{L"\\??\\" + In(L"app.dll.0.tmp"), L"", L"\\??\\" + folder, L""}));

  Restart();
  EXPECT_FALSE(Exists(folder)) << "the restart removes the file, then the folder";
}

// A deployment tool reads what happened from the exit status alone.
TEST_F(UninstallRun, ADeclinedUninstallEndsWith1602AndAMissingListWith1603) {
  InstallAt(L"Norvex");
  std::vector<std::wstring> installed = Names(folder);
  StartedProcess declined = StartUninstall(In(L"uninstall.exe"), L"");
  Answer(declined.id, L"Do you want to remove Norvex", IDNO);
  EXPECT_EQ(WaitForExit(declined), 1602);
  EXPECT_EQ(Names(folder), installed);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Norvex")) << "the integration stays";
  EXPECT_EQ(InterpreterStartedBy(declined.id), 0u) << "no self-removal";

  ASSERT_TRUE(DeleteFileW(In(L"Uninstall.lst").c_str()));
  StartedProcess missing = StartUninstall(In(L"uninstall.exe"), L"/S");
  Answer(missing.id, L"Cannot open the list", IDOK);
  EXPECT_EQ(WaitForExit(missing), 1603);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Norvex")) << "nothing was removed";
  EXPECT_EQ(InterpreterStartedBy(missing.id), 0u) << "no self-removal";
  EXPECT_TRUE(Exists(In(L"uninstall.exe")));
}
