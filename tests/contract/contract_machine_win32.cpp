/*
 * Backs the contract machine with the real Windows API. OLE is initialised once per process,
 * environment variables pass straight through, and paths come from the temporary folder and the
 * test executable's own folder.
 */
#include <windows.h>
#include <objbase.h>

#include "contract/contract_machine_common.h"

void PrepareContractMachine() {
  static bool comReady = false;
  // After a failure comReady stays false, so the next test tries again.
  if (!comReady) comReady = SUCCEEDED(::OleInitialize(nullptr));  // the entry does the same
}

void SetTestEnvironmentVariable(const WChar* name, const WChar* value) {
  ::SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(name),
                            reinterpret_cast<const wchar_t*>(value));
}

std::u16string ScratchBase() {
  wchar_t path[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, path);
  // GetTempPathW returns 0 on failure, or a length larger than the buffer when the buffer is too
  // small. Either way the root of C: is used instead.
  if (length == 0 || length > MAX_PATH) return u"C:\\";
  return std::u16string(reinterpret_cast<char16_t*>(path), length);
}

std::u16string TestLanguageLibraryPath() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring folder(path, n);
  folder = folder.substr(0, folder.find_last_of(L"\\/"));
  folder += L"\\lang\\de\\nvxlng.dll";
  return std::u16string(folder.begin(), folder.end());
}
