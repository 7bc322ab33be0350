// What setup takes over, uninstall gives back: the real uninstall.exe sets up an installed
// archiver silently, then uninstalls it silently and removes itself through the command
// interpreter; the registry (HKCR, HKLM\Software in both views, HKCU\Software), the shortcut
// folders and the files scheduled for the next restart are then as they were before setup,
// but for the few leftovers listed below; also when the former owner claims ".zip" back in
// between, another user uninstalls, or a settings file (never saved, or the installer's) is
// there.
#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wine/cycle/demo_system.h"
#include "wine/cycle/system_snapshot.h"
#include "wine/process_driver.h"

namespace {
struct Leftover {
  const wchar_t* scope;
  const wchar_t* key;
};

// Empty keys that may stay behind. Each is a list that the shell shares among all programs:
// Windows has every one of them, a fresh Wine prefix lacks some. Setup creates a missing one
// when it adds its handler; uninstall removes its own entry only, as other programs may have
// added theirs meanwhile.
const Leftover kLeftovers[] = {
    // Drag-and-drop handlers of drives and folders.
    {kScopeClasses, L"Drive"},
    {kScopeClasses, L"Drive\\shellex"},
    {kScopeClasses, L"Drive\\shellex\\DragDropHandlers"},
    {kScopeClasses, L"Folder\\shellex\\DragDropHandlers"},
    // Property sheet handlers of programs.
    {kScopeClasses, L"exefile\\shellex"},
    {kScopeClasses, L"exefile\\shellex\\PropertySheetHandlers"},
    // The default-programs list: uninstall removes its value "Norvex" from it.
    {kScopeMachine32, L"RegisteredApplications"},
};

bool IsLeftover(const SnapshotChange& change) {
  if (change.kind != SnapshotChange::Added || change.after.kind != SnapshotEntry::Key) return false;
  for (const Leftover& l : kLeftovers)
    if (change.after.scope == l.scope && _wcsicmp(change.after.path.c_str(), l.key) == 0) return true;
  return false;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// RRF_SUBKEY_WOW6464KEY, which the headers offer only to newer targets.
constexpr DWORD kView64 = 0x00010000;
const std::wstring kUninstallEntry = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvex archiver";
const std::wstring kServer64 = L"CLSID\\{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}\\InProcServer32";
// The second setup's other choices: ".zip" and ".7z" given back, ".jar" and ".iso" taken (so
// ".iso" from its other owner), shortcuts on the desktop and in the Start menu, no shell
// extension.
const wchar_t kOtherChoices[] = L"/initA10111101111111111100D1M1P1S0";

struct PriorState {
  const char* name;
  bool otherOwners;
  bool secondSetup;
  bool reclaimZip = false;            // the former owner claims ".zip" back after setup
  bool otherUser = false;             // the uninstall runs as a user without the product's settings
  const char* settingsFile = nullptr;  // "Norvex.ini" in the installation folder before setup
  const char* installerFile = nullptr;  // "norvex.ini" beside the installer, copied after setup
};
void PrintTo(const PriorState& state, std::ostream* out) { *out << state.name; }

const PriorState kPriorStates[] = {
    {"CleanSystem", false, false},
    {"OtherProgramsOwnZip7zAndIso", true, false},
    {"SecondSetupWithOtherChoices", true, true},
    {"FormerOwnerReclaimsZipAndAnotherUserUninstalls", true, false, true, true},
    {"SettingsFileNeverSavedAndListed", true, true, false, false, "Global\\SaveSettings=0\r\n"},
    {"InstallersSettingsFileWithIntegrationOff", true, false, false, false, nullptr, "Global\\Integration=0\r\n"},
};

void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& text) {
  HKEY handle;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

// The installer lists the settings file it brings.
bool ListSettingsFile(const std::wstring& folder) {
  FILE* list = _wfopen((folder + L"\\Uninstall.lst").c_str(), L"ab");
  if (!list) return false;
  fputs("Norvex.ini\r\n", list);
  return fclose(list) == 0;
}

class FullCycle : public ::testing::TestWithParam<PriorState> {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_TRUE(LayOutScratchInstallation(L"NvxCycleTest", root, folder));
    const PriorState& prior = GetParam();
    if (prior.otherOwners) PlantOtherOwners();
    if (prior.settingsFile) ASSERT_TRUE(WriteBytes(In(L"Norvex.ini"), prior.settingsFile));
    if (prior.installerFile) {
      ASSERT_TRUE(WriteBytes(root + L"\\norvex-setup.exe", "placeholder of the installer"));
      ASSERT_TRUE(WriteBytes(root + L"\\norvex.ini", prior.installerFile));
      SetEnvironmentVariableW(L"sfxname", (root + L"\\norvex-setup.exe").c_str());
    }
    if (prior.settingsFile || prior.installerFile) ASSERT_TRUE(ListSettingsFile(folder));
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"sfxname", nullptr);
    RemoveOtherOwners();
    RemoveTree(root);
    CoUninitialize();
  }

  int RunSetup(const std::wstring& switches) {
    StartedProcess p = Start(Exe(), switches, folder.c_str());
    return WaitForExit(p);
  }
  std::wstring Exe() const { return folder + L"\\uninstall.exe"; }
  std::wstring In(const wchar_t* name) const { return folder + L"\\" + name; }

  std::wstring root, folder;
};
}  // namespace

TEST_P(FullCycle, UninstallGivesBackWhatSetupTookOver) {
  const PriorState& prior = GetParam();
  const std::wstring group = ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Norvex";
  Snapshot before = TakeSnapshot(L"");

  ASSERT_EQ(RunSetup(L"/setup /S"), 0);
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".nvx", nullptr), L"Norvex");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip", nullptr), L"Norvex.ZIP");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".7z", nullptr), L"Norvex");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip\\ShellNew", L"FileName"), In(L"zipnew.dat"));
  // Offered unticked while another program owns it.
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".iso", nullptr), prior.otherOwners ? kOtherIsoType : L"Norvex");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, kServer64, nullptr, kView64), In(L"nvxext64.dll"));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kUninstallEntry, L"UninstallString"), Exe());
  EXPECT_TRUE(Exists(group + L"\\Norvex.lnk"));
  if (prior.installerFile) EXPECT_TRUE(Exists(In(L"norvex.ini"))) << "copied beside the tool";
  if (prior.otherOwners && !prior.settingsFile) {
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.zip", L"Type"), kOtherZipType);
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, L"Software\\Norvex\\Setup\\.zip", L"ShellNew"), L"*");
  }

  if (prior.secondSetup) {
    ASSERT_EQ(RunSetup(std::wstring(L"/setup /S ") + kOtherChoices), 0);
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip", nullptr), kOtherZipType);
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip\\ShellNew", L"NullFile"), L"");
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip\\ShellNew", L"FileName"), L"<missing>");
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".7z", nullptr), kOther7zType);
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".iso", nullptr), L"Norvex");
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".jar", nullptr), L"Norvex");
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, kServer64, nullptr, kView64), L"<missing>");
    EXPECT_TRUE(Exists(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Norvex.lnk"));
    EXPECT_TRUE(Exists(ShellFolder(CSIDL_COMMON_STARTMENU) + L"\\Norvex.lnk"));
  }

  if (prior.reclaimZip) {
    PutText(HKEY_CLASSES_ROOT, L".zip", nullptr, kOtherZipType);
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".zip\\ShellNew", L"FileName"), In(L"zipnew.dat"));
  }
  if (prior.otherUser) RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Norvex");

  StartedProcess uninstall = Start(Exe(), L"/S", folder.c_str(), DETACHED_PROCESS);
  DWORD id = uninstall.id;
  EXPECT_EQ(WaitForExit(uninstall), 0);
  std::vector<DWORD> interpreters = ProcessesStartedBy(id, L"cmd.exe");
  ASSERT_EQ(interpreters.size(), 1u) << "one command interpreter removes the tool";
  EXPECT_TRUE(WaitForProcessId(interpreters[0], 60000)) << "the batch file did not end";
  EXPECT_FALSE(Exists(folder)) << "the installation folder is removed with every file setup wrote into it";

  std::vector<SnapshotChange> changes = CompareSnapshots(before, TakeSnapshot(L""));
  for (const SnapshotChange& change : changes)
    if (!IsLeftover(change)) ADD_FAILURE() << Utf8(DescribeChange(change));
}

INSTANTIATE_TEST_SUITE_P(PriorStates, FullCycle, ::testing::ValuesIn(kPriorStates),
                         [](const ::testing::TestParamInfo<PriorState>& info) { return info.param.name; });
