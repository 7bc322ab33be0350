#pragma once
// Control panel of the simulated Windows platform, for tests. The simulation is a deterministic
// model of the Windows behaviour the system relies on; every platform call is recorded by its
// Win32 name and any call can be made to fail with a chosen Win32 error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline void* const kExeModule = reinterpret_cast<void*>(0x400000);

struct OsFacts {
  uint32_t major = 10, minor = 0, build = 18362, platformId = 2, servicePackMajor = 0;
  bool hasIsWow64Process = true;
  bool wow64 = true;
  // "Name" of each Win32_OperatingSystem object; nullopt stands for a value that is not a string.
  std::vector<std::optional<std::u16string>> wmiNames{
      u"Microsoft Windows 10 Pro|C:\\WINDOWS|\\Device\\Harddisk0\\Partition1"};
};

// A loaded module: the executable or a library, with the resources the system reads from it.
struct Resource {
  uint32_t type;  // RT_ICON group 14, RT_DIALOG 5, ...
  std::u16string name;
};

struct Module {
  void* handle = nullptr;
  std::u16string path;
  std::vector<std::pair<uint32_t, std::u16string>> strings;  // the string table
  std::vector<Resource> resources;                           // named resources
  bool asData = false;                                       // loaded as a data file
  int references = 1;
};

struct Font {
  void* handle;
  int height, weight;
  std::u16string face;
  bool deleted = false;
};

// A message box that was shown, and the answer the script gave.
struct ShownMessageBox {
  void* owner;
  std::u16string text, caption;
  uint32_t flags;
  int answer;
};

// A change the shell was told about through SHChangeNotify (both items are always null).
struct ShellNotification {
  uint32_t event, flags;
  friend bool operator==(const ShellNotification&, const ShellNotification&) = default;
};

struct EnvironmentVariable {
  std::u16string name, value;
};

// A process that CreateProcessW started; the simulation runs nothing.
struct StartedProcess {
  std::u16string commandLine;
  std::u16string program;        // the file the first token named
  std::u16string currentFolder;  // inherited from the caller
  bool inheritHandles = false;
  uint32_t creationFlags = 0;
  uint16_t showWindow = 0;
  std::vector<EnvironmentVariable> environment;  // inherited from the caller
};

struct RegistryState;  // the simulated registry: platform/sim/sim_registry.h
struct ShellLinkObjects;  // COM objects of the shell link: platform/sim/sim_shell_links.h
namespace desktop {
struct State;  // windows and dialogs: platform/sim/sim_desktop.h
}

// The simulated machine. Reset() gives the profile of the Wine test machine: Windows 10 build
// 18362, 64-bit, code page 1252, an exe started as "C:\Program Files (x86)\Norvex\uninstall.exe".
struct Machine {
  unsigned ansiCodePage = 1252;  // 1252 or 1251
  OsFacts os;
  std::u16string commandLine = u"\"C:\\Program Files (x86)\\Norvex\\uninstall.exe\"";
  std::vector<EnvironmentVariable> environment;  // names compare without case
  std::vector<uint32_t> sleeps;                  // every Sleep, in milliseconds; nothing waits
  std::u16string tempFolder = u"C:\\users\\root\\Temp\\";  // what GetTempPathW answers
  std::vector<StartedProcess> startedProcesses;
  std::vector<Module> modules{{kExeModule, u"C:\\Program Files (x86)\\Norvex\\uninstall.exe", {}, {}}};
  std::vector<ShownMessageBox> messageBoxes;
  std::vector<int> messageBoxAnswers;  // answers in order; IDOK (1) once they run out
  bool administrator = true;  // false: HKLM, and so HKCR, refuse writes with ERROR_ACCESS_DENIED
  // The tool asks for administrator rights, so Windows (and Wine) start it elevated; deployment
  // tools run it as LocalSystem, whose token is elevated too.
  struct {
    bool elevated = true, localSystem = false;
  } token;
  std::shared_ptr<RegistryState> registry;  // laid out on first use, after os.wow64
  std::shared_ptr<ShellLinkObjects> shellLinks;  // made on first use
  std::shared_ptr<desktop::State> desktop;  // made on first use

  // Libraries that can be loaded, by full path (names compare without case); LoadLibrary copies
  // one into `modules` under a new handle.
  std::vector<Module> libraryFiles{{nullptr, u"C:\\windows\\system32\\riched20.dll", {}, {}},
                                   {nullptr, u"C:\\windows\\system32\\hhctrl.ocx", {}, {}}};
  std::u16string systemFolder = u"C:\\windows\\system32";  // what a 32-bit process is told
  bool hasSetDllDirectory = true;
  bool hasSetDefaultDllDirectories = true;
  std::vector<uint32_t> defaultDllDirectoryCalls;
  std::vector<std::u16string> dllDirectoryCalls;  // "(null)" for a null argument

  // Shell folders by CSIDL, as a Wine prefix of the user "root" has them; a folder that does not
  // exist in the file system is not reported.
  std::vector<std::pair<int, std::u16string>> shellFolders{
      {0x02, u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {0x0B, u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {0x10, u"C:\\users\\root\\Desktop"},
      {0x16, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {0x17, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {0x19, u"C:\\users\\Public\\Desktop"},
      {0x1A, u"C:\\users\\root\\AppData\\Roaming"},
  };

  int screenDpi = 96;  // 0: no screen device context
  std::vector<Font> fonts;
  bool oleStarted = false;
  bool comStarted = false;  // the multithreaded apartment, without OLE
  bool layoutRightToLeft = false;
  std::vector<ShellNotification> shellNotifications;
  // Another party acting while the tool runs: called with each call's Win32 name as it is made.
  std::function<void(std::string_view call)> beforeCall;
};

Machine& machine();

// ExitProcess on the simulated machine: the process's end, thrown to the test that ran it. No
// frame of Windows lies between, so nothing is unwound that Windows would not.
struct ProcessEnded {
  uint32_t status;
};
// Runs `process` as a whole process: its status when it returns, or the one ExitProcess ended it
// with.
template <typename Process>
uint32_t RunToEnd(Process process) {
  try {
    return uint32_t(process());
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
}
Module* FindModule(void* handle);
// Makes the folders of machine().shellFolders in the file system (part of Reset()).
void MakeShellFolders();
// The icon resource, the string table and a library file in one call, for test set-up.
void AddLibraryFile(std::u16string path, std::vector<std::pair<uint32_t, std::u16string>> strings,
                    std::vector<Resource> resources = {});

// A fresh machine and a fresh record: no faults, no calls.
void Reset();

// Makes the named call (its Win32 name, e.g. "GetVersionExW") fail with `error`, after letting
// `skip` calls of it succeed, for `times` calls (-1: every call from then on).
void FailCall(std::string_view call, uint32_t error, int skip = 0, int times = 1);

// Every platform call made since Reset(), by Win32 name, in order.
const std::vector<std::string>& CallLog();
size_t CountCalls(std::string_view call);

// Convenience for the environment: sets (or, with nullopt, removes) a variable.
void SetEnvironmentVariable(std::u16string_view name, std::optional<std::u16string_view> value);

namespace detail {
// Records the call; answers the error to fail it with, or 0 to let it run.
uint32_t Enter(const char* call);
// Records the call, and when a fault is injected sets the last error and answers true.
bool Fails(const char* call);
uint32_t& LastErrorSlot();
// Unicode's single-character upper case, as CharUpperW gives it, without recording a call.
char16_t UpperCase(char16_t c);
// Gives the simulated file system its default profile (part of Reset()).
void ResetFiles();
}  // namespace detail
}  // namespace sim
