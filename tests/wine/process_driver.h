#pragma once
// Drives the real uninstall.exe from a Windows test program: starts it, finds its windows,
// answers them like a user, and collects its exit status.
#include <windows.h>

#include <string>
#include <vector>

// The keys that are the tool's alone: every run removes them, every test may.
struct ProductKey {
  HKEY root;
  const wchar_t* key;
};
inline const ProductKey kProductKeys[] = {
    {HKEY_CURRENT_USER, L"Software\\Norvex"},
    {HKEY_CLASSES_ROOT, L"Norvex"},
    {HKEY_CLASSES_ROOT, L"Norvex.ZIP"},
    {HKEY_CLASSES_ROOT, L"Norvex.REV"},
    {HKEY_CLASSES_ROOT, L".rev"},
    {HKEY_LOCAL_MACHINE, L"Software\\Norvex"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe"},
};

struct StartedProcess {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// A scratch folder of its own under %TEMP% holding a copy of uninstall.exe; removed by the caller.
std::wstring MakeInstallFolder(const wchar_t* name);
std::wstring BuildFolder();  // the folder of build/win32 (parent of the tests folder)
bool CopyInto(const std::wstring& from, const std::wstring& folder, const wchar_t* name = nullptr);
void RemoveTree(const std::wstring& folder);
// The names of the files and folders in a folder, "." and ".." left out.
std::vector<std::wstring> Names(const std::wstring& folder);

bool WriteBytes(const std::wstring& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::wstring& path);
std::string Utf8(const std::wstring& text);
// A string value ("<missing>" when it cannot be read); `flags` may name a registry view.
std::wstring RegistryText(HKEY root, const std::wstring& key, const wchar_t* name, DWORD flags = 0);

// Starts the program in `folder`, or in the test program's current folder when none is given.
// `flags` are CreateProcessW's: DETACHED_PROCESS starts the tool as Windows' list of programs
// does, with no console of its own to pass on, so a command interpreter it starts gets a new,
// hidden one.
StartedProcess Start(const std::wstring& exe, const std::wstring& arguments, const wchar_t* folder = nullptr,
                     DWORD flags = 0);
// Waits for the process to end; returns its exit status, or -1 after the time-out.
int WaitForExit(StartedProcess& p, DWORD milliseconds = 20000);
// Waits for a process that this program did not start; false after the time-out.
bool WaitForProcessId(DWORD id, DWORD milliseconds);

// The processes that `parent` started and that still run; only those of that file name when one
// is given.
std::vector<DWORD> ProcessesStartedBy(DWORD parent, const wchar_t* exeName = nullptr);

// A top-level dialog or message box of the process with the given caption, waited for.
HWND WaitForWindow(DWORD processId, const wchar_t* caption, DWORD milliseconds = 15000);
// A top-level dialog of the process that holds a control with the given id, waited for: dialogs
// with one caption are told apart by their controls.
HWND WaitForDialog(DWORD processId, int controlId, DWORD milliseconds = 15000);
// Waits until the window is gone; false after the time-out.
bool WaitUntilClosed(HWND window, DWORD milliseconds = 15000);
// The text of a message box (its static text control).
std::wstring MessageBoxText(HWND box);
// GetWindowTextW: of a window of another process, the text the system keeps for it, which for
// an edit control is not its contents.
std::wstring WindowText(HWND window);
// WM_GETTEXT: what the control itself holds.
std::wstring ControlText(HWND control);
// A click on a button as the dialog receives it: WM_COMMAND with BN_CLICKED, posted.
void PressButton(HWND dialog, int id);
// A click on a button through the button itself (BM_CLICK), which then notifies its dialog as a
// mouse click does. Sent for check boxes, which toggle before the call returns; posted for push
// buttons, which may open a modal dialog.
void ClickCheckBox(HWND dialog, int id);
void ClickPushButton(HWND dialog, int id);
bool IsTicked(HWND dialog, int id);
