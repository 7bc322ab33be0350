#pragma once
// Drives the real uninstall.exe from a Windows test program: starts it, finds its windows,
// answers them like a user, and collects its exit status.
#include <windows.h>

#include <string>

struct StartedProcess {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// A scratch folder of its own under %TEMP% holding a copy of uninstall.exe; removed by the caller.
std::wstring MakeInstallFolder(const wchar_t* name);
std::wstring BuildFolder();  // the folder of build/win32 (parent of the tests folder)
bool CopyInto(const std::wstring& from, const std::wstring& folder, const wchar_t* name = nullptr);
void RemoveTree(const std::wstring& folder);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string Utf8(const std::wstring& text);
// A string value ("<missing>" when it cannot be read); `flags` may name a registry view.
std::wstring RegistryText(HKEY root, const std::wstring& key, const wchar_t* name, DWORD flags = 0);

// `flags` are CreateProcessW's: DETACHED_PROCESS starts the tool as Windows' list of programs
// does, with no console of its own to pass on, so a command interpreter it starts gets a new,
// hidden one. `folder` is its current directory (this program's when null).
StartedProcess Start(const std::wstring& exe, const std::wstring& arguments, DWORD flags = 0,
                     const wchar_t* folder = nullptr);
// Waits for the process to end; returns its exit status, or -1 after the time-out.
int WaitForExit(StartedProcess& p, DWORD milliseconds = 20000);
// The command interpreter that the process started, or 0.
DWORD InterpreterStartedBy(DWORD parent);
// Waits for a process that this program did not start; false after the time-out.
bool WaitForProcessId(DWORD id, DWORD milliseconds);

// A top-level dialog or message box of the process with the given caption, waited for.
HWND WaitForWindow(DWORD processId, const wchar_t* caption, DWORD milliseconds = 15000);
// The text of a message box (its static text control).
std::wstring MessageBoxText(HWND box);
std::wstring WindowText(HWND window);
void PressButton(HWND dialog, int id);
