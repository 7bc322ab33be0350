#include <iterator>

#include "common/format.h"
#include "common/paths.h"
#include "common/strings.h"
#include "integration/associations.h"
#include "integration/integration_names.h"
#include "integration/product_files.h"
#include "integration/restoration_record.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/shell_notify.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr size_t kCommandCapacity = 2080;
constexpr size_t kKeyCapacity = 80;
constexpr WChar kArchiverExe[] = u"Norvex.exe";

struct ProgId {
  const WChar* name;
  uint32_t description;    // string id
  int icon;                // in Norvex.exe
  const WChar* extension;  // always given to this ProgID, whatever the options
};
constexpr ProgId kProgIds[] = {
    {kArchiveProgId, IDS_NORVEXARC, 0, nullptr},
    {kZipProgId, IDS_NORVEXZIPARC, 0, nullptr},
    {kRecoveryProgId, IDS_NVXRECVOL, 1, u".rev"},
};

// "<folder>\Norvex.exe,<index>", as setup writes it, from whatever folder.
bool IsOwnIcon(const WChar* icon, int index) {
  WChar own[kKeyCapacity];
  FormatString(own, kKeyCapacity, u"%s,%d", kArchiverExe, index);
  const WChar* name = PointToName(icon);
  return name != icon && name[-1] == u'\\' && CompareNoCase(name, own) == 0;
}

void WriteProgIdKeys(const ProgId& id, const WChar* command, const WChar* exe) {
  WChar key[kKeyCapacity];
  FormatString(key, kKeyCapacity, u"%s\\shell\\open\\command", id.name);
  WriteString(kHkcr, key, nullptr, command);
  FormatString(key, kKeyCapacity, u"%s\\DefaultIcon", id.name);
  WChar icon[kPathCapacity];
  ReadString(kHkcr, key, nullptr, icon, u"", kPathCapacity);
  // One set by the user or another program stays; one an earlier setup wrote follows the archiver.
  if (icon[0] != 0 && !IsOwnIcon(icon, id.icon)) return;
  WChar own[kPathCapacity];
  FormatString(own, kPathCapacity, u"%s,%d", exe, id.icon);
  if (CompareNoCase(icon, own) != 0) WriteString(kHkcr, key, nullptr, own);
}
}  // namespace

bool RegisterProgIds() {
  WChar exe[kPathCapacity];
  ProductFilePath(kArchiverExe, exe);
  WChar command[kCommandCapacity];
  FormatString(command, kCommandCapacity, u"\"%s\" \"%%1\"", exe);
  for (size_t i = 0; i < std::size(kProgIds); ++i) {
    const ProgId& id = kProgIds[i];
    // Taken over only with its former state recorded.
    if (id.extension && (HoldsOwnProgId(id.extension) || RecordPriorState(id.extension, false)))
      WriteString(kHkcr, id.extension, nullptr, id.name);
    uint32_t error = WriteString(kHkcr, id.name, nullptr, GetString(id.description));
    // The first ProgID tells whether HKCR can be written at all.
    if (i == 0 && error == win::kErrorAccessDenied) return false;
    WriteProgIdKeys(id, command, exe);
  }
  platform::NotifyShellChange(win::kShcneAssocChanged, win::kShcnfIdList);
  return true;
}
