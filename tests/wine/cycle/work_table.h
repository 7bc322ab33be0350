#pragma once
// The registry and shortcut work of one run of the tool, as a table that the yardsticks of
// scripts/figures carry out with plain Win32 calls: what setup writes, or what uninstalling
// removes. demo_helper makes it from two snapshots; the reader is here, header only, so that a
// yardstick links nothing of the snapshots (nor of the tool).
//
// UTF-8 lines of tab-separated fields:
//   K <scope> <path>                        a key to create     k <scope> <path>           to delete
//   V <scope> <path> <name> <type> <data>... a value to write   v <scope> <path> <name>    to delete
//   L <shortcut file> <target>              a shortcut to save  l <shortcut file>          to delete
//   F <folder>                              a folder to make    f <folder>                 to remove
// with scope CR (HKCR), LM32 or LM64 (HKLM\Software in that view), CU (HKCU\Software); type sz,
// expand, dword or multi (one field per string).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

struct WorkItem {
  wchar_t kind = 0;
  std::vector<std::wstring> fields;  // after the kind
};

// The root, the key path below it and the view of a scope and a path below the scope.
struct WorkKey {
  HKEY root = nullptr;
  std::wstring path;
  REGSAM view = 0;
};

inline WorkKey WorkKeyOf(const std::wstring& scope, const std::wstring& path) {
  if (scope == L"CR") return {HKEY_CLASSES_ROOT, path, KEY_WOW64_32KEY};
  if (scope == L"CU") return {HKEY_CURRENT_USER, L"Software\\" + path, 0};
  return {HKEY_LOCAL_MACHINE, L"Software\\" + path, scope == L"LM64" ? REGSAM(KEY_WOW64_64KEY) : REGSAM(KEY_WOW64_32KEY)};
}

inline std::vector<WorkItem> ReadWorkTable(const wchar_t* file) {
  std::vector<WorkItem> items;
  FILE* f = _wfopen(file, L"rb");
  if (!f) return items;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
  for (size_t start = 0; start < wide.size();) {
    size_t end = wide.find(L'\n', start);
    if (end == std::wstring::npos) end = wide.size();
    WorkItem item;
    for (size_t a = start; a <= end;) {
      size_t b = wide.find(L'\t', a);
      if (b == std::wstring::npos || b > end) b = end;
      std::wstring field = wide.substr(a, b - a);
      if (a == start)
        item.kind = field.size() == 1 ? field[0] : 0;
      else
        item.fields.push_back(field);
      a = b + 1;
    }
    if (item.kind) items.push_back(item);
    start = end + 1;
  }
  return items;
}

// Writes the value of a V item (fields: scope, path, name, type, data...) into the open key.
inline void WriteWorkValue(HKEY key, const std::vector<std::wstring>& f) {
  const std::wstring& type = f[3];
  if (type == L"dword") {
    DWORD number = wcstoul(f[4].c_str(), nullptr, 10);
    RegSetValueExW(key, f[2].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    return;
  }
  std::wstring data;
  for (size_t i = 4; i < f.size(); ++i) data += f[i] + L'\0';
  if (type == L"multi") data += L'\0';
  DWORD kind = type == L"multi" ? REG_MULTI_SZ : type == L"expand" ? REG_EXPAND_SZ : REG_SZ;
  RegSetValueExW(key, f[2].c_str(), 0, kind, reinterpret_cast<const BYTE*>(data.c_str()),
                 DWORD(data.size() * sizeof(wchar_t)));
}

// demo_helper's side (work_table.cpp): the table of what differs between two snapshots.
struct SnapshotChange;
bool WriteWorkTable(const std::vector<SnapshotChange>& changes, const std::wstring& file);
