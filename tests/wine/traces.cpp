/*
 * Takes a snapshot of the names under watched registry keys and folders when constructed, and
 * later deletes any names that have appeared since. Each constructor records one Noted entry for
 * each key or folder it can read. RemoveAdded reads the names again and removes only those missing
 * from the note, comparing without regard to case. A key that could not be opened at construction
 * gets no entry, so nothing created under it later is removed.
 */
#include "wine/traces.h"

#include <shlobj.h>

#include <algorithm>

#include "wine/process_driver.h"

namespace {
bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  // Registry and file names compare without regard to case.
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& n) { return _wcsicmp(n.c_str(), name.c_str()) == 0; });
}

// Returns nullptr on any failure so callers skip the key; w.view is OR-ed into the access to
// choose the 32- or 64-bit registry view.
HKEY Open(const WatchedKey& w, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(w.root, w.key, 0, access | w.view, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

void ReadNames(HKEY key, std::vector<std::wstring>& subkeys, std::vector<std::wstring>& values) {
  wchar_t name[16384];
  for (DWORD i = 0;; ++i) {
    // Length is reset on each pass because each call overwrites it with the copied name's length,
    // which emplace_back then uses.
    DWORD length = 16384;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, length);
  }
  for (DWORD i = 0;; ++i) {
    DWORD length = 16384;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values.emplace_back(name, length);
  }
}
}  // namespace

RegistryTraces::RegistryTraces(std::vector<WatchedKey> watched) {
  for (const WatchedKey& w : watched) {
    HKEY key = Open(w, KEY_READ);
    if (!key) continue;
    Noted n{w, {}, {}};
    ReadNames(key, n.subkeys, n.values);
    RegCloseKey(key);
    noted_.push_back(std::move(n));
  }
}

void RegistryTraces::RemoveAdded() const {
  for (const Noted& n : noted_) {
    // Write and DELETE access are needed to remove children; a key gone since construction is
    // skipped.
    HKEY key = Open(n.where, KEY_READ | KEY_WRITE | DELETE);
    if (!key) continue;
    std::vector<std::wstring> subkeys, values;
    ReadNames(key, subkeys, values);
    for (const std::wstring& s : subkeys)
      if (!Contains(n.subkeys, s)) RegDeleteTreeW(key, s.c_str());
    for (const std::wstring& v : values)
      if (!Contains(n.values, v)) RegDeleteValueW(key, v.c_str());
    RegCloseKey(key);
  }
}

FolderTraces::FolderTraces(std::vector<std::wstring> folders) {
  for (std::wstring& f : folders)
    if (!f.empty()) noted_.push_back({f, Names(f)});
}

void FolderTraces::RemoveAdded() const {
  for (const Noted& n : noted_)
    for (const std::wstring& name : Names(n.folder))
      if (!Contains(n.names, name)) RemoveTree(n.folder + L"\\" + name);
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
  return path;
}
