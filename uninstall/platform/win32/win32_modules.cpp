#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/win32/win32_text.h"

namespace platform {
ModuleHandle ExecutableModule() { return ::GetModuleHandleW(nullptr); }

uint32_t ModuleFileName(ModuleHandle module, WChar* dest, uint32_t capacity) {
  return ::GetModuleFileNameW(static_cast<HMODULE>(module), Wide(dest), capacity);
}

int LoadStringFrom(ModuleHandle module, uint32_t id, WChar* dest, int capacity) {
  return ::LoadStringW(static_cast<HINSTANCE>(module), id, Wide(dest), capacity);
}

int ShowMessageBox(WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags) {
  return ::MessageBoxW(static_cast<HWND>(owner), Wide(text), Wide(caption), flags);
}
}  // namespace platform
