/*
 * Wraps module loading, string and resource lookup, procedure lookup, DLL search-path setup and
 * message boxes. SetDllDirectoryW and SetDefaultDllDirectories are found in kernel32 at run time.
 * The program therefore starts where they are missing, and the IfPresent calls then report false.
 */
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/win32/win32_text.h"

namespace platform {
ModuleHandle ExecutableModule() { return ::GetModuleHandleW(nullptr); }

uint32_t ModuleFileName(ModuleHandle module, WChar* dest, uint32_t capacity) {
  return ::GetModuleFileNameW(static_cast<HMODULE>(module), Wide(dest), capacity);
}

// Returns the number of characters copied, without the terminator, and 0 when no string has that
// id.
int LoadStringFrom(ModuleHandle module, uint32_t id, WChar* dest, int capacity) {
  return ::LoadStringW(static_cast<HINSTANCE>(module), id, Wide(dest), capacity);
}

ModuleHandle LoadLibraryAt(const WChar* path) { return ::LoadLibraryW(Wide(path)); }

ModuleHandle LoadLibraryAsData(const WChar* path) {
  // Maps the file for its resources only, without running any of its code.
  HMODULE module = ::LoadLibraryExW(Wide(path), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // Systems before Vista know the data file flag only.
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER)
    module = ::LoadLibraryExW(Wide(path), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return module;
}

bool UnloadModule(ModuleHandle module) { return ::FreeLibrary(static_cast<HMODULE>(module)) != FALSE; }

bool HasResource(ModuleHandle module, const WChar* name, uint32_t type) {
  return ::FindResourceW(static_cast<HMODULE>(module), Wide(name), MAKEINTRESOURCEW(type)) != nullptr;
}

uint32_t SystemFolder(WChar* dest, uint32_t capacity) {
  return ::GetSystemDirectoryW(Wide(dest), capacity);
}

// The result tells only whether the function exists; the call's own outcome is not passed back.
bool SetDllDirectoryIfPresent(const WChar* folder) {
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  auto fn = kernel ? reinterpret_cast<SetDllDirectoryFn>(
                         reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDllDirectoryW")))
                   : nullptr;
  if (!fn) return false;
  fn(Wide(folder));
  return true;
}

bool SetDefaultDllDirectoriesIfPresent(uint32_t flags) {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  auto fn = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                         reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                   : nullptr;
  // Returns false both when the function is missing and when the call fails.
  return fn && fn(flags);
}

void* FindProcedure(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

int ShowMessageBox(WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags) {
  return ::MessageBoxW(static_cast<HWND>(owner), Wide(text), Wide(caption), flags);
}
}  // namespace platform
