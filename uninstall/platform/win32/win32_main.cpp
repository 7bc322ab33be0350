// The executable's entry point. An NVX_EXIT that reaches it ends the process with its code.
#include "app/entry.h"
#include "common/error_handler.h"
#include "platform/win32/win32_text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  try {
    return RunEntry(instance);
  } catch (NVX_EXIT code) {
    return int(code);
  }
}
