#include "integration/shortcuts.h"

#include <iterator>

#include "common/file_ops.h"
#include "common/file_names.h"
#include "common/find_file.h"
#include "common/paths.h"
#include "common/process_rights.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "common/system_version.h"
#include "integration/product_files.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/files.h"
#include "platform/shell_folders.h"
#include "platform/shell_links.h"
#include "platform/win_constants.h"
#include "settings/settings_redirect.h"

namespace {
constexpr WChar kLinkName[] = u"Norvex.lnk";
constexpr WChar kGroupName[] = u"Norvex";
constexpr WChar kArchiverName[] = u"Norvex.exe";
constexpr WChar kUnknownFolder[] = u"unknown_folder";

// The shortcuts of the program group, each made only when its target is beside this tool.
struct GroupItem {
  const WChar* name;  // or the text of nameId
  uint32_t nameId;
  const WChar* target;  // or the text of targetId, a file name
  uint32_t targetId;
  bool themeIcon;
};

constexpr GroupItem kGroupItems[] = {
    {u"Norvex", 0, kArchiverName, 0, true},
    {nullptr, IDS_NORVEXHELP, u"Norvex.chm", 0, false},
    {nullptr, IDS_NVXHELP, u"Nvx.txt", 0, false},
    {nullptr, IDS_WHATSNEW, nullptr, IDS_WHATSNEWNAME, false},
};
constexpr size_t kGroupItemCount = std::size(kGroupItems);

// The items' names and targets, held apart from the string lookup's rotating buffers.
struct GroupTexts {
  WChar names[kGroupItemCount][kMessageCapacity];
  WChar targets[kGroupItemCount][kMessageCapacity];
};

void TextOf(const WChar* fixed, uint32_t id, WChar* out) {
  if (fixed)
    CopyText(out, fixed, kMessageCapacity);
  else
    GetStringTo(id, out, kMessageCapacity);
}

// Names and targets may come from a translation: each is made a plain file name, so that the
// shortcut lies in the group and points beside this tool. One with nothing left is not made.
void LoadGroupTexts(GroupTexts& texts) {
  for (size_t i = 0; i < kGroupItemCount; ++i) {
    TextOf(kGroupItems[i].name, kGroupItems[i].nameId, texts.names[i]);
    TextOf(kGroupItems[i].target, kGroupItems[i].targetId, texts.targets[i]);
    if (!MakeFileName(texts.names[i]) || !MakeFileName(texts.targets[i])) texts.names[i][0] = texts.targets[i][0] = 0;
  }
}

bool IntegrationAllowed() {
  const SettingsRedirect& settings = ActiveSettingsRedirect();
  settings.ensureLoaded();
  return !settings.isLoaded() || settings.integrationEnabled();
}

// folder (resolved by the shell) + '\' + name into out; false, with out empty, when the shell
// has no such folder. A placeholder folder name would make a relative path, which could reach
// files wherever the current directory happens to be.
bool InShellFolder(int csidl, const WChar* name, WChar* out) {
  if (!GetShellFolder(out, kPathCapacity, csidl)) {
    out[0] = 0;
    return false;
  }
  AddTrailingSlash(out, kPathCapacity);
  AppendText(out, name, kPathCapacity);
  return true;
}

// Makes or updates the shortcut when wanted, else deletes it.
void PlaceLink(bool wanted, const WChar* target, const WChar* link, const WChar* workingFolder, const WChar* icon) {
  if (wanted)
    WriteShellLink(true, target, link, workingFolder, GetString(IDS_NORVEXDESC), icon, nullptr);
  else
    RemoveFile(link);
}

// Files only: subfolders, and what they hold, stay. A folder that is a junction or another
// reparse point leads elsewhere: its files are not the group's to delete.
void DeleteFilesIn(const WChar* folder) {
  uint32_t attributes = GetAttributes(folder);
  if (attributes == win::kInvalidFileAttributes || (attributes & win::kFileAttributeReparsePoint)) return;
  WChar mask[kPathCapacity];
  JoinPath(folder, u"*", mask, kPathCapacity);
  FindFile find;
  find.SetMask(mask);
  FindData found;
  while (find.Next(found))
    if (!found.IsDir) RemoveFile(found.Name);
}

void MakeGroupFolder(const WChar* group) {
  if (platform::CreateFolder(group)) LogFileChange("folder made: ", group);
}

void MakeGroup(const WChar* group) {
  DeleteFilesIn(group);
  MakeGroupFolder(group);
}

// Elevated, the user's group lies wherever the user's own registry ("User Shell Folders") says,
// maybe in a folder of someone else's that happens to be named like it: only the tool's own
// shortcuts go, by name, and the folder when that leaves it empty.
void RemoveOwnGroupItems(const WChar* group, const GroupTexts& texts) {
  WChar links[kGroupItemCount][kPathCapacity];
  const WChar* names[kGroupItemCount];
  size_t count = 0;
  for (size_t i = 0; i < kGroupItemCount; ++i) {
    if (texts.names[i][0] == 0) continue;
    CopyText(links[count], texts.names[i], kPathCapacity);
    AppendText(links[count], u".lnk", kPathCapacity);
    names[count] = links[count];
    ++count;
  }
  RemoveNamedFilesAndFolder(group, names, count);
}

void FillGroup(const WChar* group, const GroupTexts& texts, const WChar* workingFolder, const WChar* icon) {
  for (size_t i = 0; i < kGroupItemCount; ++i) {
    if (texts.names[i][0] == 0) continue;
    WChar link[kPathCapacity], target[kPathCapacity];
    JoinPath(group, texts.names[i], link, kPathCapacity);
    AppendText(link, u".lnk", kPathCapacity);
    ProductFilePath(texts.targets[i], target);
    if (IsExistingFile(target))
      WriteShellLink(true, target, link, workingFolder, GetString(IDS_NORVEXDESC),
                     kGroupItems[i].themeIcon ? icon : nullptr, nullptr);
  }
}
}  // namespace

bool GetShellFolder(WChar* out, size_t capacity, int csidl) {
  if (capacity > 259 && platform::GetFolderPath(csidl, out)) return true;
  CopyText(out, kUnknownFolder, capacity);
  return false;
}

bool WriteShellLink(bool loadExisting, const WChar* target, const WChar* linkFile, const WChar* workingFolder,
                    const WChar* description, const WChar* icon, const WChar* arguments) {
  platform::ShellLinkObject link = nullptr;
  if (!platform::Succeeded(platform::CreateShellLink(&link))) return false;
  platform::PersistFileObject file = nullptr;
  if (!platform::Succeeded(platform::QueryPersistFile(link, &file))) {
    platform::ReleaseShellLink(link);
    return false;
  }
  // An existing shortcut keeps what is not set here.
  if (loadExisting) platform::LoadLinkFile(file, linkFile, win::kStgmReadWrite);
  platform::SetLinkPath(link, target);
  if (description) platform::SetLinkDescription(link, description);
  platform::SetLinkIconLocation(link, icon ? icon : u"", 0);
  if (arguments) platform::SetLinkArguments(link, arguments);
  if (workingFolder) platform::SetLinkWorkingDirectory(link, workingFolder);
  platform::HResult result = platform::SaveLinkFile(file, linkFile, true);
  bool saved = platform::Succeeded(result);
  if (saved)
    LogFileChange("shortcut made: ", linkFile, nullptr);
  else
    LogFailure("IPersistFile::Save", uint32_t(result), "saving the shortcut ", {linkFile});
  platform::ReleasePersistFile(file);
  platform::ReleaseShellLink(link);
  return saved;
}

void CreateShortcuts(const IntegrationOptions& options, WChar* groupPathOut, size_t capacity, const WChar* icon) {
  if (!IntegrationAllowed()) return;
  WChar archiver[kPathCapacity];
  ProductFilePath(kArchiverName, archiver);
  bool newer = WinNtVersion() >= 0x600;

  WChar userLink[kPathCapacity], commonLink[kPathCapacity];
  if (!InShellFolder(platform::kCsidlDesktopDirectory, kLinkName, userLink) && !newer) return;
  InShellFolder(platform::kCsidlCommonDesktopDirectory, kLinkName, commonLink);
  const WChar* desktopLink = userLink[0] && FileExists(userLink) ? userLink : commonLink;
  if (desktopLink[0]) PlaceLink(options.Desktop, archiver, desktopLink, nullptr, icon);

  WChar desktopFolder[kPathCapacity];
  const WChar* workingFolder =
      GetShellFolder(desktopFolder, kPathCapacity, platform::kCsidlDesktopDirectory) ? desktopFolder : nullptr;

  WChar startLink[kPathCapacity];
  int startMenu = newer ? platform::kCsidlCommonStartMenu : platform::kCsidlStartMenu;
  if (InShellFolder(startMenu, kLinkName, startLink))
    PlaceLink(options.StartMenu, archiver, startLink, workingFolder, icon);

  GroupTexts texts;
  LoadGroupTexts(texts);

  WChar group[kPathCapacity];
  if (InShellFolder(platform::kCsidlPrograms, kGroupName, group)) {
    const bool elevated = RunsElevated();
    if (options.Programs) {
      if (groupPathOut) CopyText(groupPathOut, group, capacity);
      if (elevated)
        MakeGroupFolder(group);  // the files already there may be anyone's
      else
        MakeGroup(group);
      FillGroup(group, texts, workingFolder, icon);
    } else if (elevated) {
      RemoveOwnGroupItems(group, texts);
    } else {
      RemoveFolderTree(group);
    }
  }

  if (InShellFolder(platform::kCsidlCommonPrograms, kGroupName, group)) {
    if (options.Programs) {
      MakeGroup(group);
      if (groupPathOut && FileExists(group)) CopyText(groupPathOut, group, capacity);
      FillGroup(group, texts, workingFolder, icon);
    } else {
      RemoveFolderTree(group);
    }
  }
}
