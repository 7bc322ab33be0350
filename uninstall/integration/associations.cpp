#include "integration/associations.h"

#include "common/format.h"
#include "common/strings.h"
#include "integration/extension_list.h"
#include "integration/integration_names.h"
#include "integration/new_menu.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr size_t kSetupKeyCapacity = 80;
constexpr size_t kProgIdCapacity = 512;
constexpr size_t kNullFileCapacity = 10;
// Old-style volumes of the archiver's own format: ".n00" and on. Association writes the first
// 30; give-back covers 100.
constexpr unsigned kVolumesAssociated = 30;
constexpr unsigned kVolumesGivenBack = 100;

bool IsArchiverProgId(const WChar* progId) {
  return CompareNoCase(progId, kArchiveProgId) == 0 || CompareNoCase(progId, kZipProgId) == 0;
}

void VolumeExtension(unsigned n, WChar* out, size_t capacity) { FormatString(out, capacity, u".n%02u", n); }

// A volume extension that another program has claimed since (its default names a ProgID not
// ours) is that program's now: giving ours back must neither delete nor overwrite it.
bool IsClaimedByAnother(const WChar* extension) {
  WChar progId[kProgIdCapacity];
  ReadString(kHkcr, extension, nullptr, progId, u"", kProgIdCapacity);
  return progId[0] != 0 && !IsArchiverProgId(progId);
}

// The state before the first take-over; an extension the archiver already owns keeps the one
// saved then.
void SavePriorState(const WChar* extension, const WChar* setupKey) {
  WChar former[kProgIdCapacity];
  ReadString(kHkcr, extension, nullptr, former, u"", kProgIdCapacity);
  WChar shellNewKey[kPathCapacity];
  ShellNewKey(extension, shellNewKey);
  WChar fileName[kPathCapacity];
  ReadString(kHkcr, shellNewKey, u"FileName", fileName, u"", kPathCapacity);
  WChar nullFile[kNullFileCapacity];
  bool hasNullFile = ReadString(kHkcr, shellNewKey, u"NullFile", nullFile, u"", kNullFileCapacity);
  WriteDwordHKCU(setupKey, u"Exist", KeyExists(kHkcr, extension) ? 1 : 0);
  WriteStringHKCU(setupKey, u"Type", former);
  WriteStringHKCU(setupKey, u"ShellNew", fileName[0] == 0 && hasNullFile ? u"*" : fileName);
}

void Associate(const WChar* extension, const WChar* setupKey, bool newWanted, bool isNvxRow, bool isZipRow) {
  if (!IsOwnAssociation(extension)) {
    // The former owner is given back from what is saved now; a settings file that is never
    // written back would forget it by the uninstall, so the extension is not taken.
    if (!IsSettingsFileSaved()) return;
    SavePriorState(extension, setupKey);
  }
  WriteString(kHkcr, extension, nullptr, isZipRow ? kZipProgId : kArchiveProgId);
  if (isNvxRow)
    for (unsigned n = 0; n < kVolumesAssociated; ++n) {
      WChar volume[kExtensionCapacity];
      VolumeExtension(n, volume, kExtensionCapacity);
      WriteString(kHkcr, volume, nullptr, kArchiveProgId);
    }
  if (newWanted && (isNvxRow || isZipRow)) InstallShellNew(extension, isNvxRow);
}

// A saved ProgID of the archiver's own (from an earlier run) is not given back.
void GiveBack(const WChar* extension, const WChar* setupKey, bool exist, bool isNvxRow) {
  WChar former[kProgIdCapacity];
  ReadStringHKCU(setupKey, u"Type", former, u"", kProgIdCapacity);
  if (IsArchiverProgId(former)) former[0] = 0;
  if (exist) {
    WriteString(kHkcr, extension, nullptr, former);
  } else {
    WriteString(kHkcr, extension, nullptr, u"");
    DeleteKey(kHkcr, extension);
  }
  if (!isNvxRow) return;
  for (unsigned n = 0; n < kVolumesGivenBack; ++n) {
    WChar volume[kExtensionCapacity];
    VolumeExtension(n, volume, kExtensionCapacity);
    if (IsClaimedByAnother(volume)) continue;
    if (exist && former[0] != 0)
      WriteString(kHkcr, volume, nullptr, former);
    else
      DeleteKey(kHkcr, volume);
  }
}
}  // namespace

void AssociateAll(const IntegrationOptions& options) {
  for (size_t row = 0; row < kExtensionGroupCount; ++row)
    ForEachExtension(ExtensionGroups[row].Extensions, [&](const WChar* extension) {
      AssociateExtension(extension, options.Associate[row], options.ShellExt, row == 0, row == 1);
    });
}

void AssociateExtension(const WChar* extension, bool associate, bool shellExt, bool isNvxRow, bool isZipRow) {
  WChar setupKey[kSetupKeyCapacity];
  FormatString(setupKey, kSetupKeyCapacity, kSetupKeyFormat, extension);
  bool newWanted = NewWanted(shellExt, isNvxRow, isZipRow);
  if (associate) Associate(extension, setupKey, newWanted, isNvxRow, isZipRow);
  // An unticked extension of another program, or of nobody, is left alone.
  if (!IsOwnAssociation(extension)) return;
  if (associate && newWanted) return;
  bool exist = ReadDwordHKCU(setupKey, u"Exist", 1) != 0;
  if (!associate) GiveBack(extension, setupKey, exist, isNvxRow);
  if (!isNvxRow && !isZipRow) return;
  RestoreShellNew(extension, exist);
  // The key could not go while our ShellNew subkey was still in it.
  if (!associate && !exist) DeleteKey(kHkcr, extension);
}
