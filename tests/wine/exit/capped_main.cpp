// The entry point of a test copy of the tool: the same program, except that the environment
// variable NVX_TEST_SETTINGS_LIMIT caps the number of settings entries. The first entry past the
// cap runs the tool out of memory, so that a test can make that happen inside a dialog.
#include <windows.h>

#include <cwchar>

#include "platform/program.h"
#include "settings/settings_store.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  wchar_t limit[16];
  if (GetEnvironmentVariableW(L"NVX_TEST_SETTINGS_LIMIT", limit, 16) - 1 < 15)
    LimitSettingsEntries(uint32_t(wcstoul(limit, nullptr, 10)));
  return RunProgram(instance);
}
