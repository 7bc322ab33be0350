// The yardstick of the uninstall rows of scripts/figures: the least a program can do to remove
// what an "Uninstall.lst" in its current folder names: DeleteFileW on every entry, then
// RemoveDirectoryW on those that were not files, deepest first. Built as uninstall.exe is.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  FILE* list = _wfopen(L"Uninstall.lst", L"rb");
  if (!list) return 1;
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
  return 0;
}
