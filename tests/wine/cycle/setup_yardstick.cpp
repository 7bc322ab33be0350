// The yardstick of the "/setup /S" row of scripts/figures: the work of a silent setup done with
// the least a program can do: OLE started, the keys and values of a work table (work_table.h)
// created and written, the shortcuts saved through IShellLinkW and IPersistFile, the shell told
// twice that associations changed, as setup tells it. Built as uninstall.exe is.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include "wine/cycle/work_table.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR table, int) {
  std::vector<WorkItem> items = ReadWorkTable(table);
  if (items.empty()) return 1;
  OleInitialize(nullptr);
  for (const WorkItem& item : items) {
    const std::vector<std::wstring>& f = item.fields;
    if ((item.kind == L'K' && f.size() == 2) || (item.kind == L'V' && f.size() >= 5)) {
      WorkKey where = WorkKeyOf(f[0], f[1]);
      HKEY key = nullptr;
      if (RegCreateKeyExW(where.root, where.path.c_str(), 0, nullptr, 0, KEY_WRITE | where.view, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        continue;
      if (item.kind == L'V') WriteWorkValue(key, f);
      RegCloseKey(key);
    } else if (item.kind == L'F' && f.size() == 1) {
      CreateDirectoryW(f[0].c_str(), nullptr);
    } else if (item.kind == L'L' && f.size() == 2) {
      IShellLinkW* link = nullptr;
      if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        continue;
      IPersistFile* file = nullptr;
      if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        file->Load(f[0].c_str(), STGM_READWRITE);
        link->SetPath(f[1].c_str());
        link->SetDescription(L"Norvex");
        link->SetIconLocation(L"", 0);
        file->Save(f[0].c_str(), TRUE);
        file->Release();
      }
      link->Release();
    }
  }
  for (int i = 0; i < 2; ++i) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  OleUninitialize();
  return 0;
}
