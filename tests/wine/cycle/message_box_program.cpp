// The yardstick of the first-dialog row of scripts/figures: a program that shows one message box
// and ends when it is closed, built as uninstall.exe is.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, L"Norvex", L"Norvex", MB_OK);
  return 0;
}
