// A program that a user could name where the tool opens things through the shell: each run adds
// its command line, as a line, to a file that says it ran.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  HANDLE marker = CreateFileW(L"C:\\nvx_marker_ran.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0,
                              nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* line = GetCommandLineW();
  DWORD written = 0;
  WriteFile(marker, line, DWORD(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
  WriteFile(marker, L"\n", sizeof(wchar_t), &written, nullptr);
  CloseHandle(marker);
  return 0;
}
