#include "settings/settings_file.h"

#include "common/error_handler.h"
#include "common/exe_path.h"
#include "common/file_ops.h"
#include "common/file_replace.h"
#include "common/paths.h"
#include "common/strings.h"
#include "common/text_reader.h"
#include "settings/data_folder.h"
#include "settings/registry_access.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"

namespace {
constexpr WChar kFileName[] = u"Norvex.ini";
// The new contents wait under this name until they are complete; the same length as the file's
// own name, so it fits wherever that does.
constexpr WChar kTempName[] = u"Norvex.tmp";
constexpr size_t kWritePiece = 64 * 1024;

struct SettingsFileState {
  bool loadAttempted = false;
  bool loaded = false;
  bool appData = true;  // kept for the archiver; this tool has no use for it
  bool integration = true;
  bool saveSettings = true;
};
SettingsFileState state;
// Apart from the flags, whose defaults are not all zero: a zero-filled path takes no room in the
// executable.
WChar statePath[kPathCapacity];

// Beside the executable, else in the product's data folder when that exists (it is not made).
bool FindSettingsFile(WChar* path) {
  GetExePath(path, kPathCapacity);
  if (path[0] != 0) {
    ReplaceName(path, kFileName, kPathCapacity);
    if (FileExists(path)) return true;
  }
  WChar folder[kPathCapacity];
  path[0] = 0;
  if (!GetDefaultDataFolder(folder, kPathCapacity, false)) return false;
  JoinPath(folder, kFileName, path, kPathCapacity);
  return path[0] != 0 && FileExists(path);
}

// False when the file cannot be opened. The one place where running out of memory does not end
// the run: it is reported, and what was parsed until then is kept.
bool ReadSettingsEntries(const WChar* path) {
  Array<WChar> decoded;
  TextRead read = TryReadText(path, decoded);
  if (read == TextRead::NotOpened) return false;
  if (read == TextRead::OutOfMemory) {
    ErrorHandler::ReportOutOfMemory();
    return true;
  }
  // The lines are split where they were decoded; the entries stay in them.
  WChar* p = decoded.Data;
  const WChar* end = p + decoded.Count;
  KeepSettingsText(decoded);
  std::u16string_view line;
  size_t equals;
  while (NextTextLine(p, end, line, u'=', equals)) {
    SettingsLine entry;
    if (!ParseSettingsLine(line, equals, entry)) continue;
    const_cast<WChar*>(entry.text.data())[entry.text.size()] = 0;  // in place of a closing quote
    if (!AddSettingsEntry(entry.name, entry.text, entry.kind)) {
      ErrorHandler::ReportOutOfMemory();
      break;
    }
  }
  return true;
}

// Read through the registry layer like any setting, then written back, so that the three always
// exist as plain 0 or 1.
void ReadGlobalFlags() {
  auto flag = [](const WChar* name) { return ReadDword(kSettingsRoot, u"Global", name, 1) != 0; };
  state.appData = flag(u"AppData");
  state.integration = flag(u"Integration");
  state.saveSettings = flag(u"SaveSettings");
  WriteDword(kSettingsRoot, u"Global", u"AppData", state.appData);
  WriteDword(kSettingsRoot, u"Global", u"Integration", state.integration);
  WriteDword(kSettingsRoot, u"Global", u"SaveSettings", state.saveSettings);
}
}  // namespace

void EnsureSettingsLoaded() {
  if (state.loadAttempted) return;
  state.loadAttempted = true;
  if (!FindSettingsFile(statePath) || !ReadSettingsEntries(statePath)) return;
  state.loaded = true;
  ReadGlobalFlags();
}

bool IsSettingsFileLoaded() { return state.loaded; }

bool IsIntegrationEnabled() {
  EnsureSettingsLoaded();
  return state.integration;
}

void ReachRegistryDespiteSettingsFile() {
  EnsureSettingsLoaded();
  state.integration = true;
}

bool SettingsFileStillPresent() { return state.loaded && FileExists(statePath); }

bool SaveSettingsFile() {
  if (!state.loaded || !state.saveSettings) return false;
  std::vector<const SettingsEntry*> entries = SettingsInNameOrder();
  return ReplaceFileContents(statePath, kTempName, [&](File& file) {
    return FormatSettingsFile(entries, kWritePiece,
                              [&](std::string_view bytes) { return file.Write(bytes.data(), uint32_t(bytes.size())); });
  });
}

void FreeSettings() {
  ClearSettingsEntries();
  state.loaded = false;
  state.loadAttempted = false;
}

void ResetSettingsFile() {
  ClearSettingsEntries();
  LimitSettingsEntries(0);
  state = SettingsFileState{};
  statePath[0] = 0;
}
