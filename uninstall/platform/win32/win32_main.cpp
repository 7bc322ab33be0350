// The executable's entry point.
#include "app/entry.h"
#include "platform/win32/win32_text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return RunProcess(instance); }
