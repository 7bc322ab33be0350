#include "integration/associations.h"

#include <string_view>

#include "common/format.h"
#include "common/strings.h"
#include "integration/extension_list.h"
#include "integration/integration_names.h"
#include "integration/new_menu.h"
#include "integration/restoration_record.h"
#include "settings/registry_access.h"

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

// The per-user state that stored settings and older versions rely on; the restoration record is
// what gives the extension back.
void SavePriorState(const WChar* extension, const WChar* setupKey) {
  WChar former[kProgIdCapacity];
  ReadString(kHkcr, extension, nullptr, former, u"", kProgIdCapacity);
  WChar shellNewKey[kPathCapacity];
  ShellNewKey(extension, shellNewKey);
  WChar fileName[kPathCapacity];
  ReadString(kHkcr, shellNewKey, u"FileName", fileName, u"", kPathCapacity);
  WChar nullFile[kNullFileCapacity];
  bool hasNullFile = ReadString(kHkcr, shellNewKey, u"NullFile", nullFile, u"", kNullFileCapacity);
  // The archiver's own template, left since an earlier setup, is no former entry.
  if (HoldsOwnNewEntry(extension)) fileName[0] = 0;
  WriteDwordHKCU(setupKey, u"Exist", KeyExists(kHkcr, extension) ? 1 : 0);
  WriteStringHKCU(setupKey, u"Type", former);
  WriteStringHKCU(setupKey, u"ShellNew", fileName[0] == 0 && hasNullFile ? u"*" : fileName);
}

void Associate(const WChar* extension, const WChar* setupKey, bool newWanted, bool isNvxRow, bool isZipRow) {
  const bool ownRow = isNvxRow || isZipRow;
  if (!IsOwnAssociation(extension)) {
    // Nothing is taken over whose former state is not kept where any administrator's uninstall
    // finds it.
    if (!RecordPriorState(extension, ownRow)) return;
    SavePriorState(extension, setupKey);
  }
  WriteString(kHkcr, extension, nullptr, isZipRow ? kZipProgId : kArchiveProgId);
  if (isNvxRow)
    for (unsigned n = 0; n < kVolumesAssociated; ++n) {
      WChar volume[kExtensionCapacity];
      VolumeExtension(n, volume, kExtensionCapacity);
      if (HoldsOwnProgId(volume) || RecordPriorState(volume, false)) WriteString(kHkcr, volume, nullptr, kArchiveProgId);
    }
  if (!newWanted || !ownRow) return;
  // A New-menu entry another program put there since the take-over is recorded before it goes.
  if (!RecordPriorNewEntry(extension)) return;
  InstallShellNew(extension, isNvxRow);
}

// A ProgID registered for the whole machine, not one only a user's own classes hold.
bool IsMachineClass(const WChar* progId) {
  const std::u16string_view name(progId);
  if (name.empty() || name.find(u'\\') != name.npos) return false;
  WChar key[kProgIdCapacity + 32];  // room for any ProgID read here
  CopyText(key, u"\\Software\\Classes\\", std::size(key));
  AppendText(key, progId, std::size(key));
  return KeyExists(RegRoot::LocalMachine, key);
}

// The former owner an older version saved in the user's settings, which anyone running as that
// user can rewrite: honoured only when it names a class of the machine.
void OlderFormerOwner(const WChar* setupKey, WChar* former) {
  ReadStringHKCU(setupKey, u"Type", former, u"", kProgIdCapacity);
  if (IsArchiverProgId(former) || !IsMachineClass(former)) former[0] = 0;
}

// The old-style volumes: a recorded one comes back as it was; one that an older version took
// over gets the former owner of ".nvx" it saved, or goes. Another program's stay.
void GiveBackVolumes(const WChar* setupKey) {
  WChar former[kProgIdCapacity];
  OlderFormerOwner(setupKey, former);
  const bool exist = ReadDwordHKCU(setupKey, u"Exist", 1) != 0;
  for (unsigned n = 0; n < kVolumesGivenBack; ++n) {
    WChar volume[kExtensionCapacity];
    VolumeExtension(n, volume, kExtensionCapacity);
    if (GiveBackFromRecord(volume, false, true)) continue;
    if (HoldsOwnProgId(volume)) {
      if (exist && former[0] != 0)
        WriteString(kHkcr, volume, nullptr, former);
      else
        DeleteKey(kHkcr, volume);
    }
  }
}

// From the per-user state of an older version.
void GiveBackOlder(const WChar* extension, const WChar* setupKey, bool associate, bool isNvxRow, bool isZipRow) {
  bool exist = ReadDwordHKCU(setupKey, u"Exist", 1) != 0;
  if (!associate) {
    WChar former[kProgIdCapacity];
    OlderFormerOwner(setupKey, former);
    if (exist) {
      WriteString(kHkcr, extension, nullptr, former);
    } else {
      WriteString(kHkcr, extension, nullptr, u"");
      DeleteKey(kHkcr, extension);
    }
    if (isNvxRow) GiveBackVolumes(setupKey);
  }
  if (!isNvxRow && !isZipRow) return;
  RestoreShellNew(extension, exist);
  // The key could not go while our ShellNew subkey was still in it.
  if (!associate && !exist) DeleteKey(kHkcr, extension);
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
  if (associate && newWanted) return;
  // Recorded: what is still the archiver's comes back, even of an extension another program has
  // claimed since; while it stays associated, only its New-menu entry goes.
  if (GiveBackFromRecord(extension, isNvxRow || isZipRow, !associate)) {
    if (!associate && isNvxRow) GiveBackVolumes(setupKey);
    return;
  }
  // An unticked extension of another program, or of nobody, is left alone.
  if (!IsOwnAssociation(extension)) return;
  GiveBackOlder(extension, setupKey, associate, isNvxRow, isZipRow);
}
