// The yardstick of the uninstall rows of scripts/figures: the least a program can do to remove
// what an "Uninstall.lst" in its current folder names: DeleteFileW on every entry, then
// RemoveDirectoryW on those that were not files, deepest first. Built as uninstall.exe is.
//
// Given a work table (work_table.h), it also does the fixed work that uninstalling does beside
// the list, with the least calls: COM started, the table's keys, values, shortcuts and folders
// removed (and the values given back written) before the list, the shell told twice that
// associations changed (once waiting for the delivery), and, at the end, a hidden command interpreter started.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "wine/cycle/work_table.h"

namespace {
void RemoveIntegration(const std::vector<WorkItem>& items) {
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    const std::vector<std::wstring>& f = item->fields;
    if (item->kind == L'k' && f.size() == 2) {
      WorkKey where = WorkKeyOf(f[0], f[1]);
      RegDeleteKeyExW(where.root, where.path.c_str(), where.view, 0);
    } else if ((item->kind == L'v' && f.size() == 3) || (item->kind == L'V' && f.size() >= 5)) {
      WorkKey where = WorkKeyOf(f[0], f[1]);
      HKEY key = nullptr;
      if (RegOpenKeyExW(where.root, where.path.c_str(), 0, KEY_SET_VALUE | where.view, &key) != ERROR_SUCCESS) continue;
      if (item->kind == L'v') {
        RegDeleteValueW(key, f[2].c_str());
      } else {
        WriteWorkValue(key, f);  // given back to a former owner
      }
      RegCloseKey(key);
    } else if (item->kind == L'l' && f.size() == 1) {
      DeleteFileW(f[0].c_str());
    } else if (item->kind == L'f' && f.size() == 1) {
      RemoveDirectoryW(f[0].c_str());
    }
  }
  // As uninstalling tells it: once waiting for the delivery, once not.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void StartHiddenInterpreter() {
  wchar_t command[] = L"cmd.exe /d /c rem";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &started))
    return;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR table, int) {
  std::vector<WorkItem> work;
  if (table[0]) {
    work = ReadWorkTable(table);
    if (work.empty()) return 1;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  FILE* list = _wfopen(L"Uninstall.lst", L"rb");
  if (!list) return 1;
  if (!work.empty()) RemoveIntegration(work);
  std::vector<std::wstring> folders;
  char line[2048];
  wchar_t path[2048];
  while (std::fgets(line, sizeof line, list)) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
    if (n == 0 || !MultiByteToWideChar(CP_ACP, 0, line, -1, path, 2048)) continue;
    if (!DeleteFileW(path)) folders.push_back(path);
  }
  std::fclose(list);
  auto depth = [](const std::wstring& f) { return std::count(f.begin(), f.end(), L'\\'); };
  std::stable_sort(folders.begin(), folders.end(),
                   [&](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
  for (const std::wstring& f : folders) RemoveDirectoryW(f.c_str());
  if (!work.empty()) {
    StartHiddenInterpreter();
    CoUninitialize();
  }
  return 0;
}
