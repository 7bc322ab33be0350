// The yardstick of scripts/figures: a GUI program that does nothing, built as uninstall.exe is,
// so that its run under Wine is the cost of starting a program there.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
