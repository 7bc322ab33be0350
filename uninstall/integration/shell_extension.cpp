/*
 * Registers or removes the archiver's shell-extension COM servers, the shell handler keys under
 * HKCR that point at them and their approval value under HKLM. RegisterShellExtensions runs
 * RegisterShellExtension once per server, then the default-programs registration, then tells the
 * shell that associations changed. RegisterShellExtension either writes everything or deletes
 * everything, depending on options.ShellExt. The registry view is state shared by the calls that
 * follow it: UseWideRegistryView picks the 64-bit view for one server's CLSID keys, and
 * SetRegistryView(0) must restore the program's own view before any handler key is touched.
 */
#include "integration/shell_extension.h"

#include "common/file_ops.h"
#include "common/format.h"
#include "common/strings.h"
#include "common/system_version.h"
#include "integration/integration_names.h"
#include "integration/product_files.h"
#include "platform/shell_notify.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
// Capacity, in WChars, of every formatted key-name buffer used below.
constexpr size_t kKeyCapacity = 1024;

constexpr WChar kApprovedKey[] = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr WChar kApprovalText[] = u"Norvex shell extension";

struct Server {
  const WChar* file;
  const WChar* clsid;
  bool wide;  // 64-bit: its CLSID keys live in the 64-bit view
};
constexpr Server kServer32 = {u"nvxext.dll", u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}", false};
constexpr Server kServer64 = {u"nvxext64.dll", u"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}", true};

// A handler key: named by the CLSID under the archiver's ProgIDs and "exefile", by the handler
// name under the lists the shell shares with other programs. A "create" key holds an empty
// default value; the others the CLSID.
enum class Named { ByClsid, ByHandler, Fixed };
// format holds one %s, filled by KeyName, unless named is Fixed; holdsClsid decides whether the
// key's default value is the CLSID or an empty string.
struct HandlerKey {
  const WChar* format;
  Named named;
  bool holdsClsid;
};

// Property sheet, drop target, drag and drop.
constexpr HandlerKey kHandlerKeys[] = {
    {u"Norvex\\shellex\\PropertySheetHandlers\\%s", Named::ByClsid, false},
    {u"Norvex.ZIP\\shellex\\PropertySheetHandlers\\%s", Named::ByClsid, false},
    {u"exefile\\shellex\\PropertySheetHandlers\\%s", Named::ByClsid, false},
    {u"Norvex\\shellex\\DropHandler", Named::Fixed, true},
    {u"Norvex.ZIP\\shellex\\DropHandler", Named::Fixed, true},
    {u"Folder\\shellex\\DragDropHandlers\\%s", Named::ByHandler, true},
    {u"Drive\\shellex\\DragDropHandlers\\%s", Named::ByHandler, true},
};

constexpr HandlerKey kContextMenuKeys[] = {
    {u"Norvex\\shellex\\ContextMenuHandlers\\%s", Named::ByClsid, false},
    {u"Norvex.ZIP\\shellex\\ContextMenuHandlers\\%s", Named::ByClsid, false},
    {u"*\\shellex\\ContextMenuHandlers\\%s", Named::ByHandler, true},
    {u"Folder\\shellex\\ContextMenuHandlers\\%s", Named::ByHandler, true},
    {u"lnkfile\\shellex\\ContextMenuHandlers\\%s", Named::ByHandler, true},
};

struct Handler {
  const WChar* clsid;
  const WChar* name;
};

// For example, "Folder\\shellex\\DragDropHandlers\\%s" with handler name "Norvex32" gives
// "Folder\\shellex\\DragDropHandlers\\Norvex32". Under WOW64 this lets both servers keep separate
// keys in the lists shared with other programs.
void KeyName(const HandlerKey& key, const Handler& handler, WChar* out) {
  const WChar* part = key.named == Named::ByHandler ? handler.name : handler.clsid;
  FormatString(out, kKeyCapacity, key.format, part);
}

template <size_t N>
void WriteKeys(const HandlerKey (&keys)[N], const Handler& handler) {
  for (const auto& key : keys) {
    WChar name[kKeyCapacity];
    KeyName(key, handler, name);
    WriteString(kHkcr, name, nullptr, key.holdsClsid ? handler.clsid : u"");
  }
}

// Deletes in whatever view is current; callers reach here only after the view has been reset.
template <size_t N>
void DeleteKeys(const HandlerKey (&keys)[N], const Handler& handler) {
  for (const auto& key : keys) {
    WChar name[kKeyCapacity];
    KeyName(key, handler, name);
    DeleteKey(kHkcr, name);
  }
}

void ServerKeys(const WChar* clsid, WChar* classKey, WChar* serverKey) {
  FormatString(classKey, kKeyCapacity, u"CLSID\\%s", clsid);
  FormatString(serverKey, kKeyCapacity, u"CLSID\\%s\\InProcServer32", clsid);
}

// Without the server file beside this tool, nothing is written, so no CLSID is left naming a
// missing DLL.
void RegisterServer(const WChar* serverFile, const WChar* clsid, bool wide) {
  WChar path[kPathCapacity];
  ProductFilePath(serverFile, path);
  if (!IsExistingFile(path)) return;
  WChar classKey[kKeyCapacity], serverKey[kKeyCapacity];
  ServerKeys(clsid, classKey, serverKey);
  UseWideRegistryView(wide);
  WriteString(kHkcr, classKey, nullptr, kArchiveProgId);
  WriteString(kHkcr, serverKey, nullptr, path);
  WriteString(kHkcr, serverKey, u"ThreadingModel", u"Apartment");
  // Resetting here keeps the handler keys, which the caller writes next, out of the 64-bit view.
  SetRegistryView(0);
}

// In the view the keys were written in: the 64-bit server's keys are not in the program's own.
void UnregisterServer(const WChar* clsid, bool wide) {
  WChar classKey[kKeyCapacity], serverKey[kKeyCapacity];
  ServerKeys(clsid, classKey, serverKey);
  UseWideRegistryView(wide);
  // The view is read after UseWideRegistryView, so both deletions target the view the keys were
  // written in; the InProcServer32 subkey goes before its parent.
  uint32_t view = RegistryView();
  DeleteKey(kHkcr, serverKey, view);
  DeleteKey(kHkcr, classKey, view);
  SetRegistryView(0);
}
}  // namespace

void UseWideRegistryView(bool on) {
  // Outside WOW64, a request for the wide view leaves the current view unchanged instead of
  // resetting it.
  if (on && !IsWow64()) return;
  SetRegistryView(on ? win::kKeyWow64_64Key : 0);
}

void RegisterShellExtension(const IntegrationOptions& options, const WChar* serverFile, const WChar* clsid,
                            const WChar* handlerName, bool wide) {
  const Handler handler = {clsid, handlerName};
  if (options.ShellExt) {
    RegisterServer(serverFile, clsid, wide);
    WriteKeys(kHandlerKeys, handler);
    // The value is named by the CLSID, so each server has its own approval entry.
    WriteString(RegRoot::LocalMachine, kApprovedKey, clsid, kApprovalText);
    // Windows 11 shows its own menu; the classic handlers only when asked for.
    if (!IsWindows11OrLater() || options.LegacyMenu)
      WriteKeys(kContextMenuKeys, handler);
    else
      DeleteKeys(kContextMenuKeys, handler);
    return;
  }
  // Removal also deletes the context-menu keys, whatever the Windows version or LegacyMenu.
  UnregisterServer(clsid, wide);
  DeleteKeys(kHandlerKeys, handler);
  DeleteValue(RegRoot::LocalMachine, kApprovedKey, clsid);
  DeleteKeys(kContextMenuKeys, handler);
}

// remove reaches only RegisterDefaultPrograms; whether the servers are registered or removed
// depends on options.ShellExt alone.
void RegisterShellExtensions(bool remove, const IntegrationOptions& options) {
  bool wow64 = IsWow64();
  RegisterShellExtension(options, kServer32.file, kServer32.clsid, wow64 ? u"Norvex32" : u"Norvex",
                         kServer32.wide);
  if (wow64) RegisterShellExtension(options, kServer64.file, kServer64.clsid, u"Norvex", kServer64.wide);
  RegisterDefaultPrograms(remove);
  platform::NotifyShellChange(win::kShcneAssocChanged, win::kShcnfIdList);
}
