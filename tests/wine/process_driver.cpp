/*
 * Helpers for tests that drive separate programs: build and scratch-folder paths, file and
 * registry reads, starting and waiting on processes, and finding and pressing on the windows of
 * another process. A test copies uninstall.exe into a folder from MakeInstallFolder, starts it
 * with Start, finds its dialogs with WaitForWindow or WaitForDialog, answers them with the button
 * helpers, and collects the status with WaitForExit, which also closes the process handle. The
 * window waits poll every 50 ms until their time-out.
 */
#include "wine/process_driver.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <vector>

// Strips the file name, then one folder: C:\b\tests\t.exe gives C:\b\tests, then C:\b. Both kinds
// of slash are accepted.
std::wstring BuildFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring s(path, n);
  s = s.substr(0, s.find_last_of(L"\\/"));  // tests folder
  return s.substr(0, s.find_last_of(L"\\/"));
}

// Any folder left by an earlier run is removed first, so each run starts from a folder that holds
// only the copied uninstall.exe.
std::wstring MakeInstallFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name;
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  CopyInto(BuildFolder() + L"\\uninstall.exe", folder);
  return folder;
}

// A null name keeps the source's file name; FALSE lets CopyFileW overwrite an existing target.
bool CopyInto(const std::wstring& from, const std::wstring& folder, const wchar_t* name) {
  std::wstring target = folder + L"\\" + (name ? std::wstring(name) : from.substr(from.find_last_of(L"\\/") + 1));
  return CopyFileW(from.c_str(), target.c_str(), FALSE) != FALSE;
}

// pFrom is a list that must end with two nulls. The folder and everything in it are deleted with
// no prompts or error windows.
void RemoveTree(const std::wstring& folder) {
  std::vector<wchar_t> from(folder.begin(), folder.end());
  from.push_back(0);
  from.push_back(0);
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&op);
}

std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return names;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(f);
  // True only if the write succeeded and every byte was written.
  return ok && written == bytes.size();
}

// Reads in 64 KiB chunks; a file that cannot be opened gives the same empty string as an empty
// file.
std::string ReadBytes(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "";
  std::string text;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  return text;
}

// The first call only measures; if it fails, n is 0 and the result is empty.
std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring RegistryText(HKEY root, const std::wstring& key, const wchar_t* name, DWORD flags) {
  wchar_t text[2048] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | flags, nullptr, text, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return text;
}

// The program path is quoted so spaces in it survive. CreateProcessW may write to the command
// line, so it gets a writable copy. The thread handle is closed at once; on failure, process stays
// null and id 0.
StartedProcess Start(const std::wstring& exe, const std::wstring& arguments, const wchar_t* folder, DWORD flags) {
  std::wstring command = L"\"" + exe + L"\" " + arguments;
  std::vector<wchar_t> buffer(command.begin(), command.end());
  buffer.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  StartedProcess p;
  if (CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &si, &pi)) {
    CloseHandle(pi.hThread);
    p.process = pi.hProcess;
    p.id = pi.dwProcessId;
  }
  return p;
}

// On time-out the process is terminated with code 99 and -1 is returned. The handle is closed on
// both paths and cleared, so a second call returns -1.
int WaitForExit(StartedProcess& p, DWORD milliseconds) {
  if (!p.process) return -1;
  if (WaitForSingleObject(p.process, milliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(p.process, 99);
    CloseHandle(p.process);
    p.process = nullptr;
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(p.process, &code);
  CloseHandle(p.process);
  p.process = nullptr;
  return int(code);
}

bool WaitForProcessId(DWORD id, DWORD milliseconds) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return true;  // already gone
  bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Matches parent ids in a snapshot taken once; the name is compared with case ignored.
std::vector<DWORD> ProcessesStartedBy(DWORD parent, const wchar_t* exeName) {
  std::vector<DWORD> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && (!exeName || _wcsicmp(entry.szExeFile, exeName) == 0))
      children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

namespace {
// The filters and the result of one window search; a null caption or a controlId of 0 turns that
// filter off.
struct Search {
  DWORD processId;
  const wchar_t* caption;
  int controlId;
  HWND found;
};

// Returning FALSE stops EnumWindows at the first visible window of the process that passes both
// filters.
BOOL CALLBACK Visit(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->processId || !IsWindowVisible(window)) return TRUE;
  if (s->caption && WindowText(window) != s->caption) return TRUE;
  if (s->controlId && !GetDlgItem(window, s->controlId)) return TRUE;
  s->found = window;
  return FALSE;
}

// Copies wanted on each pass so found starts null. Only the sleeps count toward the time-out, not
// the time spent enumerating.
HWND WaitFor(const Search& wanted, DWORD milliseconds) {
  for (DWORD waited = 0; waited < milliseconds; waited += 50) {
    Search s = wanted;
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    Sleep(50);
  }
  return nullptr;
}
}  // namespace

HWND WaitForWindow(DWORD processId, const wchar_t* caption, DWORD milliseconds) {
  return WaitFor({processId, caption, 0, nullptr}, milliseconds);
}

HWND WaitForDialog(DWORD processId, int controlId, DWORD milliseconds) {
  return WaitFor({processId, nullptr, controlId, nullptr}, milliseconds);
}

// True once the handle no longer names a window; one more check follows the last sleep.
bool WaitUntilClosed(HWND window, DWORD milliseconds) {
  for (DWORD waited = 0; waited < milliseconds; waited += 50) {
    if (!IsWindow(window)) return true;
    Sleep(50);
  }
  return !IsWindow(window);
}

std::wstring WindowText(HWND window) {
  wchar_t text[4096];
  int n = GetWindowTextW(window, text, 4096);
  return std::wstring(text, n > 0 ? n : 0);
}

std::wstring ControlText(HWND control) {
  wchar_t text[4096];
  LRESULT n = SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return std::wstring(text, n > 0 ? size_t(n) : 0);
}

std::wstring MessageBoxText(HWND box) {
  // The text of a message box is its static control with id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? WindowText(text) : std::wstring();
}

// Posted, so this returns even when the handler opens a modal dialog.
void PressButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void ClickCheckBox(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void ClickPushButton(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Only BST_CHECKED counts; an indeterminate box reads as unticked.
bool IsTicked(HWND dialog, int id) { return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
