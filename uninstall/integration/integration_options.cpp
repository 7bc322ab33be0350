/*
 * Holds the table of extension groups, and loads and saves the user's integration choices as
 * per-user registry flags. Each group has one Set flag under Setup\<primary extension>; the link
 * and menu flags sit under Setup\Links and Setup. Loading corrects the .jar and .iso rows for
 * whoever currently owns the extension. On Windows 11 it also forces the cascaded menu unless
 * NewContextMenu is set. An extension counts as the archiver's when its default ProgID is one of
 * the archiver's two.
 */
#include "integration/integration_options.h"

#include "common/format.h"
#include "common/strings.h"
#include "common/system_version.h"
#include "integration/integration_names.h"
#include "settings/registry_access.h"

// Row 0 is the archiver's own format, row 1 ZIP: the New menu and the volume extensions single
// them out. The check box ids do not follow the row order.
const ExtensionGroup ExtensionGroups[kExtensionGroupCount] = {
    {u".nvx", u".nvx", kArchiveProgId, 5101},
    {u".zip", u".zip", kZipProgId, 5102},
    {u".cab", u".cab", kArchiveProgId, 5103},
    {u".arj", u".arj", kArchiveProgId, 5104},
    {u".lz.tlz", u".lz", kArchiveProgId, 5115},
    {u".lzh.lha", u".lzh", kArchiveProgId, 5105},
    {u".7z", u".7z", kArchiveProgId, 5106},
    {u".tar", u".tar", kArchiveProgId, 5107},
    {u".gz.tgz", u".gz", kArchiveProgId, 5108},
    {u".uue.xxe.uu", u".uue", kArchiveProgId, 5109},
    {u".bz2.tbz2.bz.tbz", u".bz2", kArchiveProgId, 5110},
    {u".jar", u".jar", kArchiveProgId, 5111},
    {u".iso", u".iso", kArchiveProgId, 5112},
    {u".z.taz", u".z", kArchiveProgId, 5114},
    {u".xz.txz", u".xz", kArchiveProgId, 5113},
    {u".zipx", u".zipx", kArchiveProgId, 5116},
    {u".zst.tzst", u".zst", kArchiveProgId, 5117},
    {u".001", u".001", kArchiveProgId, 5118},
};

namespace {
// Indexes into ExtensionGroups for .jar and .iso; they must follow the table's order.
constexpr size_t kJarRow = 11;
constexpr size_t kIsoRow = 12;
constexpr size_t kProgIdCapacity = 80;
// Room for "Setup\" plus a primary extension; the longest, "Setup\.zipx", needs 11 units plus the
// terminator.
constexpr size_t kGroupKeyCapacity = 50;

constexpr WChar kSetupKey[] = u"Setup";
constexpr WChar kLinksKey[] = u"Setup\\Links";

bool ReadFlag(const WChar* key, const WChar* name, bool defaultValue) {
  return ReadDwordHKCU(key, name, defaultValue ? 1 : 0) != 0;
}

void WriteFlag(const WChar* key, const WChar* name, bool value) { WriteDwordHKCU(key, name, value ? 1 : 0); }

// ".jar" is offered only while the archiver owns it; ".iso" not while another program does.
bool AdjustedForOwner(size_t row, bool associate) {
  // Example: .iso held by another ProgID gives false, and with no ProgID it keeps the stored
  // choice; .jar with no ProgID also gives false.
  const WChar* primary = ExtensionGroups[row].Primary;
  if (IsOwnAssociation(primary)) return associate;
  WChar progId[kProgIdCapacity];
  ReadString(RegRoot::ClassesRoot, primary, nullptr, progId, u"", kProgIdCapacity);
  if (progId[0] != 0 || row == kJarRow) return false;
  return associate;
}
}  // namespace

// A case-insensitive match of the extension's default value against either archiver ProgID; a
// value read as empty matches neither, so the answer is false.
bool IsOwnAssociation(const WChar* extension) {
  WChar progId[kProgIdCapacity];
  ReadString(RegRoot::ClassesRoot, extension, nullptr, progId, u"", kProgIdCapacity);
  return CompareNoCase(progId, kArchiveProgId) == 0 || CompareNoCase(progId, kZipProgId) == 0;
}

void LoadIntegrationOptions(IntegrationOptions& options) {
  for (size_t row = 0; row < kExtensionGroupCount; ++row) {
    WChar key[kGroupKeyCapacity];
    FormatString(key, kGroupKeyCapacity, kSetupKeyFormat, ExtensionGroups[row].Primary);
    // A group never saved counts as ticked.
    options.Associate[row] = ReadFlag(key, u"Set", true);
    if (row == kJarRow || row == kIsoRow) options.Associate[row] = AdjustedForOwner(row, options.Associate[row]);
  }
  options.Desktop = ReadFlag(kLinksKey, u"Desktop", false);
  options.StartMenu = ReadFlag(kLinksKey, u"StartMenu", false);
  // Of the three links, only Programs is on by default.
  options.Programs = ReadFlag(kLinksKey, u"Programs", true);
  options.ShellExt = ReadFlag(kSetupKey, u"ShellExt", true);
  options.CascadedMenu = ReadFlag(kSetupKey, u"CascadedMenu", IsWindows11OrLater());
  options.MenuIcons = ReadFlag(kSetupKey, u"MenuIcons", true);
  options.LegacyMenu = ReadFlag(kSetupKey, u"LegacyMenu", false);
  // On Windows 11 the items stay in a submenu unless "NewContextMenu" is set.
  if (IsWindows11OrLater() && !ReadFlag(kSetupKey, u"NewContextMenu", false)) options.CascadedMenu = true;
}

void SaveIntegrationOptions(const IntegrationOptions& options) {
  for (size_t row = 0; row < kExtensionGroupCount; ++row) {
    WChar key[kGroupKeyCapacity];
    FormatString(key, kGroupKeyCapacity, kSetupKeyFormat, ExtensionGroups[row].Primary);
    // Only the Set flags and the seven option flags are written; NewContextMenu is read by the
    // loader but not written here.
    WriteFlag(key, u"Set", options.Associate[row]);
  }
  WriteFlag(kLinksKey, u"Desktop", options.Desktop);
  WriteFlag(kLinksKey, u"StartMenu", options.StartMenu);
  WriteFlag(kLinksKey, u"Programs", options.Programs);
  WriteFlag(kSetupKey, u"ShellExt", options.ShellExt);
  WriteFlag(kSetupKey, u"CascadedMenu", options.CascadedMenu);
  WriteFlag(kSetupKey, u"MenuIcons", options.MenuIcons);
  WriteFlag(kSetupKey, u"LegacyMenu", options.LegacyMenu);
}
