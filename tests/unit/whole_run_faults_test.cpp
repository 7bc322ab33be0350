// Whole runs with one platform call failing. Setup with the defaults ("/setup /S") and then the
// full uninstall ("/S") run as two processes on one simulated machine; the calls of that clean
// pair are recorded, and for every occurrence of every call that can fail, the pair runs again
// from the start with just that occurrence failing as Windows fails it. Every such pair must end
// normally with the exit statuses its dialogs call for, change no file of other programs and no registry key beyond
// those the clean pair changes too, and leave the settings file whole after each process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "settings/settings_format.h"
#include "support/exe_resources.h"
#include "support/integration_machine.h"
#include "support/settings_file_bytes.h"
#include "support/whole_run.h"

namespace {
struct CallError {
  std::string_view call;
  uint32_t error;
};

constexpr uint32_t kEOutOfMemory = 0x8007000E, kEAccessDenied = 0x80070005, kEFail = 0x80004005,
                   kENoInterface = 0x80004002;
constexpr uint32_t kErrorModNotFound = 126, kErrorEnvvarNotFound = 203, kErrorInvalidWindowHandle = 1400,
                   kErrorControlIdNotFound = 1421, kErrorResourceNameNotFound = 1814;

// What Windows answers when each call fails. Calls that cannot fail (CharUpperW, Sleep,
// GetCommandLineW, SHChangeNotify, Release, ...) or whose failure the machine's facts model
// (a missing SetDllDirectoryW or IsWow64Process) are not here.
constexpr CallError kCallErrors[] = {
    // Registry: rights are checked when a key is opened or created; later calls run out of memory.
    {"RegOpenKeyExW", win::kErrorAccessDenied},
    {"RegCreateKeyExW", win::kErrorAccessDenied},
    {"RegDeleteKeyW", win::kErrorAccessDenied},
    {"RegDeleteKeyExW", win::kErrorAccessDenied},
    {"RegDeleteValueW", win::kErrorAccessDenied},
    {"RegQueryValueExW", win::kErrorNotEnoughMemory},
    {"RegSetValueExW", win::kErrorNotEnoughMemory},
    {"RegEnumKeyExW", win::kErrorNotEnoughMemory},
    {"RegEnumValueW", win::kErrorNotEnoughMemory},
    {"RegCloseKey", win::kErrorInvalidHandle},
    // Files and folders: another program holds them, or they are protected.
    {"CreateFileW", win::kErrorSharingViolation},
    {"_wfsopen", win::kErrorSharingViolation},
    {"ReadFile", win::kErrorLockViolation},
    {"WriteFile", win::kErrorDiskFull},
    {"FlushFileBuffers", win::kErrorDiskFull},
    {"SetFilePointer", win::kErrorInvalidParameter},
    {"CloseHandle", win::kErrorInvalidHandle},
    {"DeleteFileW", win::kErrorAccessDenied},
    {"RemoveDirectoryW", win::kErrorSharingViolation},
    {"CreateDirectoryW", win::kErrorAccessDenied},
    {"GetFileAttributesW", win::kErrorAccessDenied},
    {"SetFileAttributesW", win::kErrorAccessDenied},
    {"MoveFileW", win::kErrorAccessDenied},
    {"MoveFileExW", win::kErrorAccessDenied},
    {"CopyFileW", win::kErrorSharingViolation},
    {"FindFirstFileW", win::kErrorAccessDenied},
    {"FindNextFileW", win::kErrorNotEnoughMemory},
    {"FindClose", win::kErrorInvalidHandle},
    {"SetCurrentDirectoryW", win::kErrorAccessDenied},
    {"GetCurrentDirectoryW", win::kErrorNotEnoughMemory},
    {"GetTempPathW", win::kErrorNotEnoughMemory},
    {"SHFileOperationW", win::kErrorAccessDenied},
    // Process, modules and resources.
    {"GetModuleFileNameW", win::kErrorInvalidHandle},
    {"GetSystemDirectoryW", win::kErrorNotEnoughMemory},
    {"GetEnvironmentVariableW", kErrorEnvvarNotFound},
    {"ExpandEnvironmentStringsW", win::kErrorNotEnoughMemory},
    {"CreateProcessW", win::kErrorFileNotFound},
    {"LoadLibraryW", kErrorModNotFound},
    {"LoadLibraryExW", kErrorModNotFound},
    {"FreeLibrary", win::kErrorInvalidHandle},
    {"FindResourceW", kErrorResourceNameNotFound},
    {"LoadStringW", kErrorResourceNameNotFound},
    {"LoadIconW", kErrorResourceNameNotFound},
    {"GetVersionExW", win::kErrorInvalidParameter},
    {"IsWow64Process", win::kErrorInvalidHandle},
    {"MultiByteToWideChar", win::kErrorInsufficientBuffer},
    {"WideCharToMultiByte", win::kErrorInsufficientBuffer},
    {"CompareStringW", win::kErrorInvalidParameter},
    // Windows, dialogs and GDI.
    {"DialogBoxParamW", win::kErrorNotEnoughMemory},
    {"EndDialog", kErrorInvalidWindowHandle},
    {"GetDlgItem", kErrorControlIdNotFound},
    {"CheckDlgButton", kErrorControlIdNotFound},
    {"IsDlgButtonChecked", kErrorControlIdNotFound},
    {"SetDlgItemTextW", kErrorInvalidWindowHandle},
    {"SendDlgItemMessageW", kErrorInvalidWindowHandle},
    {"SendMessageW", kErrorInvalidWindowHandle},
    {"EnableWindow", kErrorInvalidWindowHandle},
    {"GetWindowRect", kErrorInvalidWindowHandle},
    {"GetClientRect", kErrorInvalidWindowHandle},
    {"SetForegroundWindow", win::kErrorAccessDenied},
    {"MessageBoxW", win::kErrorNotEnoughMemory},
    {"GetDC", win::kErrorInvalidHandle},
    {"CreateFontW", win::kErrorNotEnoughMemory},
    {"DeleteObject", win::kErrorInvalidHandle},
    // Shell and COM: failures are HRESULTs.
    {"OleInitialize", kEOutOfMemory},
    {"CoInitializeEx", kEOutOfMemory},
    {"CoCreateInstance", kEOutOfMemory},
    {"QueryInterface", kENoInterface},
    {"IPersistFile::Load", kEAccessDenied},
    {"IPersistFile::Save", kEAccessDenied},
    {"IShellLinkW::SetPath", kEOutOfMemory},
    {"IShellLinkW::SetDescription", kEOutOfMemory},
    {"IShellLinkW::SetIconLocation", kEOutOfMemory},
    {"IShellLinkW::SetArguments", kEOutOfMemory},
    {"IShellLinkW::SetWorkingDirectory", kEOutOfMemory},
    {"SHGetFolderPathW", kEFail},
    {"SHGetSpecialFolderLocation", kEFail},
    {"SHGetPathFromIDListW", win::kErrorInvalidParameter},
    {"ShellExecuteW", win::kErrorFileNotFound},
};

std::optional<uint32_t> ErrorFor(std::string_view call) {
  for (const CallError& entry : kCallErrors)
    if (entry.call == call) return entry.error;
  return std::nullopt;
}

// The first occurrences of each call fail in turn, and after them every stride-th one, so that
// the suite takes seconds (every occurrence of both machines takes about a CPU-minute);
// NVX_FAULT_STRIDE=<n> sets the stride, 1 for every occurrence. Under Wine a run costs more.
constexpr int kEveryOccurrenceUpTo = 8;
#if defined(_WIN32)
constexpr int kDefaultStride = 25;
#else
constexpr int kDefaultStride = 5;
#endif

int FaultStride() {
  const char* text = std::getenv("NVX_FAULT_STRIDE");
  const int stride = text && *text ? std::atoi(text) : kDefaultStride;
  return stride > 0 ? stride : 1;
}

// The archiver's settings in the file it may keep them in, beside the executable.
const std::u16string kSettingsText =
    u"Global\\AppData=1\r\nGlobal\\Integration=1\r\nGlobal\\SaveSettings=1\r\n"
    u"HKCU\\General\\LanguageFolder=\"C:\\Languages\"\r\nHKCU\\Interface\\Themes\\ShellExtIcon=\"\"\r\n";

struct Fault {
  std::string call;
  int occurrence;  // counted from 0 over both processes
};

struct Pair {
  int setupStatus = -1, uninstallStatus = -1;
  bool confirmed = false;  // the settings dialog ended with OK
  sim::RegistrySnapshot registryBefore, registryAfterSetup, registryAfter;
  sim::FileSnapshot filesBefore, filesAfter;
  std::vector<std::optional<std::string>> settingsFiles;  // before, after setup, after uninstall
  std::vector<std::string> calls;
};

void PlantOtherPrograms() {
  PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
  PlantExtension(u".7z", u"OtherArchiver.7z", std::pair{u"FileName", u"C:\\Other\\empty.7z"});
  PlantExtension(u".oth", u"OtherProgram.oth");
  sim::PutRegistryValue(Classes(u"OtherArchiver.zip\\DefaultIcon"), u"", sim::StringValue(u"C:\\Other\\zip.ico"));
  sim::MakeFile(u"C:\\Other\\empty.7z", "7z");
  sim::MakeFile(u"C:\\Program Files (x86)\\Other\\other.exe", "MZ");
  sim::MakeFile(u"C:\\users\\root\\Desktop\\Other.lnk", "link");
}

// The machine is the same before every pair: `clean` (null for the clean pair itself) lends its
// snapshots of it.
Pair RunPair(bool settingsFile, const Fault* fault, const Pair* clean = nullptr) {
  sim::Reset();
  InstallExeResources();
  PlantInstalledProduct();
  PlantOtherPrograms();
  if (settingsFile) sim::MakeFile(kProgramSettingsFile, Utf16Le(kSettingsText));
  if (fault) sim::FailCall(fault->call, *ErrorFor(fault->call), fault->occurrence, 1);

  Pair pair;
  pair.registryBefore = clean ? clean->registryBefore : sim::SnapshotRegistry();
  pair.filesBefore = clean ? clean->filesBefore : sim::SnapshotFiles();
  pair.settingsFiles.push_back(sim::FileContent(kProgramSettingsFile));
  pair.setupStatus = RunToolProcess(u"/setup /S");
  pair.registryAfterSetup = sim::SnapshotRegistry();
  const sim::DialogRun* dialog = sim::LastDialogRun(u"SETUPDLG");
  pair.confirmed = dialog && dialog->ended && dialog->result > 0;
  pair.settingsFiles.push_back(sim::FileContent(kProgramSettingsFile));
  pair.uninstallStatus = RunToolProcess(u"/S");
  pair.settingsFiles.push_back(sim::FileContent(kProgramSettingsFile));
  pair.registryAfter = sim::SnapshotRegistry();
  pair.filesAfter = sim::SnapshotFiles();
  pair.calls = sim::CallLog();
  return pair;
}

// A settings file as the tool writes it in full: UTF-16LE with its mark, entries only, each line
// ended, in name order, with the three Global flags.
bool IsWholeSettingsFile(const std::string& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes.compare(0, 2, "\xFF\xFE") != 0) return false;
  std::u16string text;
  for (size_t i = 2; i < bytes.size(); i += 2)
    text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  if (!text.empty() && !text.ends_with(u"\r\n")) return false;
  std::vector<std::u16string> names;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find(u"\r\n", at);
    SettingsLine line;
    if (!ParseSettingsLine(std::u16string_view(text).substr(at, end - at), line)) return false;
    names.emplace_back(line.name);
    at = end + 2;
  }
  for (const char16_t* flag : {u"Global\\AppData", u"Global\\Integration", u"Global\\SaveSettings"})
    if (std::find(names.begin(), names.end(), flag) == names.end()) return false;
  return std::is_sorted(names.begin(), names.end());
}

// The keys (without their values) that a diff's lines name.
std::set<std::string> KeysIn(const std::string& diff) {
  std::set<std::string> keys;
  for (size_t at = 0; at < diff.size();) {
    const size_t end = diff.find('\n', at);
    std::string line = diff.substr(at + 2, end - at - 2);
    keys.insert(line.substr(0, line.find(" : ")));
    at = end + 1;
  }
  return keys;
}

class WholeRunFaults : public ::testing::TestWithParam<bool> {
 protected:
  // Every failure found, with the fault that caused it; empty when every pair held.
  std::string CheckPair(const Pair& pair, const std::set<std::string>& touchedKeys) {
    std::string problems;
    // A settings dialog that could not be shown, or did not confirm itself and was closed, ends
    // setup with 1, as a cancelled one does; a confirmed one that lacked the rights to apply
    // the choices says so with 1603.
    bool setupStatusRight = pair.confirmed ? pair.setupStatus == 0 || pair.setupStatus == 1603 : pair.setupStatus == 1;
    if (!setupStatusRight) problems += "setup ended with " + std::to_string(pair.setupStatus) + "\n";
    // An uninstall is done (0), done but for files left to the restart (3010), or not done at
    // all (1603), and then it removed nothing.
    if (pair.uninstallStatus != 0 && pair.uninstallStatus != 3010 && pair.uninstallStatus != 1603)
      problems += "uninstall ended with " + std::to_string(pair.uninstallStatus) + "\n";
    if (pair.uninstallStatus == 1603 && !sim::DiffRegistry(pair.registryAfterSetup, pair.registryAfter).empty())
      problems += "an uninstall that ended with 1603 changed the registry:\n" + sim::DiffRegistry(pair.registryAfterSetup, pair.registryAfter);
    const std::string files = ForeignFileChanges(pair.filesBefore, pair.filesAfter);
    if (!files.empty()) problems += "other programs' files changed:\n" + files;
    // A listed file that cannot be deleted is scheduled for deletion at the restart: that key
    // is the specified answer to a failing deletion.
    const std::string restartMoves = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
    for (const std::string& key : KeysIn(ForeignRegistryChanges(pair.registryBefore, pair.registryAfter)))
      if (!touchedKeys.contains(key) && key != restartMoves) problems += "a key the clean run leaves alone changed: " + key + "\n";
    if (GetParam())
      for (size_t i = 0; i < pair.settingsFiles.size(); ++i) {
        const auto& bytes = pair.settingsFiles[i];
        if (!bytes) {
          problems += "the settings file is gone after process " + std::to_string(i) + "\n";
        } else if (*bytes != pair.settingsFiles[0] && !IsWholeSettingsFile(*bytes)) {
          problems += "the settings file is not whole after process " + std::to_string(i) + "\n";
        }
      }
    return problems;
  }
};

TEST_P(WholeRunFaults, EveryFailingCallLeavesOtherProgramsAndTheSettingsFileWhole) {
  const bool settingsFile = GetParam();
  const Pair clean = RunPair(settingsFile, nullptr);
  // The clean pair gives every other program's key back, so the keys it touches are the ones it
  // takes over and gives back: a failure may leave one of those half done, and no other.
  ASSERT_EQ(ForeignRegistryChanges(clean.registryBefore, clean.registryAfter), "");
  ASSERT_TRUE(clean.confirmed);
  ASSERT_EQ(CheckPair(clean, {}), "");
  const std::set<std::string> touchedKeys =
      KeysIn(ForeignRegistryChanges(clean.registryBefore, clean.registryAfterSetup));
  ASSERT_TRUE(touchedKeys.contains("HKLM\\Software\\Classes\\.zip"));

  std::map<std::string, int> seen;
  size_t runs = 0, failures = 0;
  const int stride = FaultStride();
  for (const std::string& call : clean.calls) {
    const int occurrence = seen[call]++;
    if (!ErrorFor(call) || (occurrence >= kEveryOccurrenceUpTo && occurrence % stride != 0)) continue;
    const Fault fault{call, occurrence};
    const Pair pair = RunPair(settingsFile, &fault, &clean);
    ++runs;
    const std::string problems = CheckPair(pair, touchedKeys);
    if (!problems.empty() && ++failures <= 10)
      ADD_FAILURE() << call << " #" << occurrence << " failing:\n" << problems;
  }
  EXPECT_EQ(failures, 0u);
  EXPECT_GT(runs * stride, 1000u) << "the pair makes fewer calls than it did";
  std::printf("[ faults   ] %zu pairs, each with one of the clean pair's %zu calls failing (stride %d)\n", runs,
              clean.calls.size(), stride);
}

INSTANTIATE_TEST_SUITE_P(, WholeRunFaults, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithSettingsFile" : "InTheRegistry"; });
}  // namespace
