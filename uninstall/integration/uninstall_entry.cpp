#include "integration/uninstall_entry.h"

#include "common/exe_path.h"
#include "common/file_ops.h"
#include "common/find_file.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/string_list.h"
#include "common/strings.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHklm = RegRoot::LocalMachine;
constexpr WChar kEntryKey[] = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";
constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 20;
constexpr int kBetaNumber = 3;
constexpr size_t kPieceCapacity = 100;

void WriteText(const WChar* name, const WChar* text) { WriteString(kHklm, kEntryKey, name, text); }
void WriteNumber(const WChar* name, uint32_t value) { WriteDword(kHklm, kEntryKey, name, value); }

// The size of everything below folder, in KB rounded up, as package managers show it. Folders are
// walked from a work list, not by recursion, and a link is counted as itself, never followed.
uint32_t FolderSizeKb(const WChar* folder) {
  StringList pending;
  pending.AddString(folder);
  uint64_t bytes = 0;
  WChar current[kPathCapacity], mask[kPathCapacity];
  const WChar* next;
  while (pending.GetString(&next)) {
    CopyText(current, next, kPathCapacity);
    FindFile search;
    search.SetMask(JoinPath(current, u"*", mask, kPathCapacity));
    FindData found;
    while (search.Next(found)) {
      if (!found.IsDir)
        bytes += found.Size;
      else if (!found.IsReparsePoint)
        pending.AddString(found.Name);
    }
  }
  uint64_t kb = (bytes + 1023) / 1024;
  return kb > UINT32_MAX ? UINT32_MAX : uint32_t(kb);
}
}  // namespace

void ComposeDisplayName(WChar* text, size_t capacity) {
  WChar piece[kPieceCapacity];
  if (text[0] != 0) AppendText(text, u" ", capacity);
  AppendText(text, FormatString(piece, kPieceCapacity, u"%d.%02d", kVersionMajor, kVersionMinor), capacity);
  AppendText(text, FormatString(piece, kPieceCapacity, u" %s %d", GetString(IDS_BETA), kBetaNumber), capacity);
  AppendText(text, FormatString(piece, kPieceCapacity, u" (%s)", GetString(IDS_32BIT)), capacity);
}

void WriteUninstallEntry() {
  WChar text[kPathCapacity];
  CopyText(text, u"Norvex", kPathCapacity);
  ComposeDisplayName(text, kPathCapacity);
  WriteText(u"DisplayName", text);
  FormatString(text, kPathCapacity, u"%d.%02d.%d", kVersionMajor, kVersionMinor, kBetaNumber);
  WriteText(u"DisplayVersion", text);
  WriteNumber(u"VersionMajor", kVersionMajor);
  WriteNumber(u"VersionMinor", kVersionMinor);

  WChar exe[kPathCapacity];
  GetExePath(exe, kPathCapacity);
  WriteText(u"UninstallString", exe);
  // What deployment tools and package managers run to remove the archiver without questions;
  // never a command cut short, which would name another file.
  if (TextLength(exe) + sizeof(u"\"\" /S") / sizeof(WChar) <= kPathCapacity) {
    FormatString(text, kPathCapacity, u"\"%s\" /S", exe);
    WriteText(u"QuietUninstallString", text);
  }
  // An icon an installer set stays while its file is there (a folder of that name is no icon).
  ReadString(kHklm, kEntryKey, u"DisplayIcon", text, u"", kPathCapacity);
  if (text[0] == 0 || !IsExistingFile(text)) {
    CopyText(text, exe, kPathCapacity);
    ReplaceName(text, u"Norvex.exe", kPathCapacity);
    WriteText(u"DisplayIcon", text);
  }
  GetDirPart(exe, text, kPathCapacity);
  WriteText(u"InstallLocation", text);
  WriteNumber(u"EstimatedSize", FolderSizeKb(text));
  WriteNumber(u"NoModify", 1);
  WriteNumber(u"NoRepair", 1);
  WriteNumber(u"Language", 0);
  WriteText(u"Publisher", u"Velkor GmbH");
}
