#pragma once
// What a run of the tool leaves in a shared Wine prefix, taken away again: the registry keys and
// values and the files it added below watched places. Whatever was there before stays as it was.
#include <windows.h>

#include <string>
#include <vector>

struct WatchedKey {
  HKEY root;
  const wchar_t* key;  // L"" for the root itself
  REGSAM view;         // 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

class RegistryTraces {
 public:
  // Notes the subkeys and values of each watched key that exists now.
  explicit RegistryTraces(std::vector<WatchedKey> watched);
  // Deletes the subkeys (whole trees) and values added since. A key created since below a
  // watched one goes with it, so the watched keys need only reach the first level that existed.
  void RemoveAdded() const;

 private:
  struct Noted {
    WatchedKey where;
    std::vector<std::wstring> subkeys, values;
  };
  std::vector<Noted> noted_;
};

class FolderTraces {
 public:
  explicit FolderTraces(std::vector<std::wstring> folders);
  // Removes the files and folders (with their contents) added since.
  void RemoveAdded() const;

 private:
  struct Noted {
    std::wstring folder;
    std::vector<std::wstring> names;
  };
  std::vector<Noted> noted_;
};

// The folder of a CSIDL, "" when it cannot be resolved.
std::wstring ShellFolder(int csidl);
