/*
 * Simulates module loading, string and resource lookup, message boxes and DLL-directory setup over
 * the machine's module list. Library files added by AddLibraryFile serve as templates. Load copies
 * one into machine().modules with a new handle the first time a path is loaded in a given mode
 * (image or data), and counts later loads of that path and mode as references. UnloadModule
 * removes the copy when its count reaches zero. Handle lookups go through FindModule, and each
 * entry point checks the fault hooks first, so an injected failure returns before any state
 * changes.
 */
#include "platform/last_error.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/sim/sim.h"
#include "platform/win_constants.h"

namespace sim {
Module* FindModule(void* handle) {
  for (auto& m : machine().modules)
    if (m.handle == handle) return &m;
  return nullptr;
}
}  // namespace sim

namespace platform {
ModuleHandle ExecutableModule() {
  sim::detail::Enter("GetModuleHandleW");
  return sim::kExeModule;
}

uint32_t ModuleFileName(ModuleHandle module, WChar* dest, uint32_t capacity) {
  if (sim::detail::Fails("GetModuleFileNameW")) return 0;
  // A null handle stands for the executable itself.
  const sim::Module* m = sim::FindModule(module ? module : sim::kExeModule);
  if (!m) {
    SetLastErrorCode(win::kErrorInvalidHandle);
    return 0;
  }
  if (capacity == 0) {
    SetLastErrorCode(win::kErrorInsufficientBuffer);
    return 0;
  }
  // The terminator must fit too: a 20-unit path with capacity 20 takes the cut branch, copies 20
  // units and returns 20.
  uint32_t length = uint32_t(m->path.size());
  if (length >= capacity) {  // cut and, as Wine (and Windows XP) leave it, not terminated
    m->path.copy(dest, capacity);
    SetLastErrorCode(win::kErrorInsufficientBuffer);
    return capacity;
  }
  m->path.copy(dest, length);
  dest[length] = 0;
  return length;
}

int LoadStringFrom(ModuleHandle module, uint32_t id, WChar* dest, int capacity) {
  if (sim::detail::Fails("LoadStringW")) return 0;
  const sim::Module* m = sim::FindModule(module);
  // An unknown handle or a non-positive capacity answers 0 without touching dest or the last
  // error.
  if (!m || capacity <= 0) return 0;
  for (const auto& [key, text] : m->strings) {
    if (key != id) continue;
    // Text is cut so the terminator still fits: 10 units with capacity 4 copy 3 units and return
    // 3.
    int length = int(text.size()) < capacity - 1 ? int(text.size()) : capacity - 1;
    text.copy(dest, size_t(length));
    dest[length] = 0;
    return length;
  }
  dest[0] = 0;
  SetLastErrorCode(win::kErrorResourceNameNotFound);
  return 0;
}

int ShowMessageBox(WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags) {
  if (sim::detail::Fails("MessageBoxW")) return 0;
  auto& machine = sim::machine();
  // Scripted answers are used in the order boxes appear, so the nth box takes
  // messageBoxAnswers[n]; boxes past the end of the script answer OK. Every box is recorded with
  // its answer, and null texts are stored as empty strings.
  int answer = win::kIdOk;
  size_t index = machine.messageBoxes.size();
  if (index < machine.messageBoxAnswers.size()) answer = machine.messageBoxAnswers[index];
  machine.messageBoxes.push_back({owner, text ? text : u"", caption ? caption : u"", flags, answer});
  return answer;
}
}  // namespace platform

namespace sim {
void AddLibraryFile(std::u16string path, std::vector<std::pair<uint32_t, std::u16string>> strings,
                    std::vector<Resource> resources) {
  Module m;
  m.path = std::move(path);
  m.strings = std::move(strings);
  m.resources = std::move(resources);
  machine().libraryFiles.push_back(std::move(m));
}
}  // namespace sim

namespace {
bool SamePathNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (platform::UpperCaseChar(a[i]) != platform::UpperCaseChar(b[i])) return false;
  return true;
}

platform::ModuleHandle Load(const WChar* path, bool asData) {
  auto& machine = sim::machine();
  std::u16string_view wanted = path ? std::u16string_view(path) : std::u16string_view();
  for (auto& m : machine.modules) {
    // The executable never matches here, and image and data loads of the same path stay separate
    // modules with separate counts.
    if (m.handle != sim::kExeModule && SamePathNoCase(m.path, wanted) && m.asData == asData) {
      ++m.references;
      return m.handle;
    }
  }
  for (const auto& file : machine.libraryFiles) {
    if (!SamePathNoCase(file.path, wanted)) continue;
    // The counter is static, so it keeps growing across Reset. It starts at 0x10000000 and steps
    // by 0x10000, so the first data load gets 0x10010002.
    static uintptr_t next = 0x10000000;
    // A copy, so reference counts and handles never reach the library-file template.
    sim::Module loaded = file;
    next += 0x10000;
    // Data-file handles are marked in their low bits on Windows; any distinct value will do here.
    loaded.handle = reinterpret_cast<void*>(next | (asData ? 2 : 0));
    loaded.asData = asData;
    loaded.references = 1;
    machine.modules.push_back(std::move(loaded));
    return machine.modules.back().handle;
  }
  platform::SetLastErrorCode(win::kErrorModNotFound);
  return nullptr;
}
}  // namespace

namespace platform {
ModuleHandle LoadLibraryAt(const WChar* path) {
  if (sim::detail::Fails("LoadLibraryW")) return nullptr;
  return Load(path, false);
}

ModuleHandle LoadLibraryAsData(const WChar* path) {
  if (sim::detail::Fails("LoadLibraryExW")) return nullptr;
  return Load(path, true);
}

bool UnloadModule(ModuleHandle module) {
  if (sim::detail::Fails("FreeLibrary")) return false;
  auto& modules = sim::machine().modules;
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    // The executable's handle is skipped, so freeing it fails with an invalid-handle error.
    if (it->handle != module || module == sim::kExeModule) continue;
    if (--it->references == 0) modules.erase(it);
    return true;
  }
  SetLastErrorCode(win::kErrorInvalidHandle);
  return false;
}

bool HasResource(ModuleHandle module, const WChar* name, uint32_t type) {
  if (sim::detail::Fails("FindResourceW")) return false;
  const sim::Module* m = sim::FindModule(module);
  if (m)
    for (const auto& r : m->resources)
      if (r.type == type && SamePathNoCase(r.name, name)) return true;
  SetLastErrorCode(win::kErrorResourceNameNotFound);
  return false;
}

uint32_t SystemFolder(WChar* dest, uint32_t capacity) {
  if (sim::detail::Fails("GetSystemDirectoryW")) return 0;
  const auto& folder = sim::machine().systemFolder;
  uint32_t length = uint32_t(folder.size());
  // A short buffer gets the size needed with the terminator, and nothing is copied and no last
  // error is set. A 19-unit folder with capacity 19 returns 20.
  if (length + 1 > capacity) return length + 1;
  folder.copy(dest, length);
  dest[length] = 0;
  return length;
}

bool SetDefaultDllDirectoriesIfPresent(uint32_t flags) {
  // The function lookup is logged before availability is checked, and its Enter result is ignored,
  // so a fault injected on it is used up without effect.
  sim::detail::Enter("GetProcAddress(SetDefaultDllDirectories)");
  auto& machine = sim::machine();
  if (!machine.hasSetDefaultDllDirectories) return false;
  if (sim::detail::Fails("SetDefaultDllDirectories")) return false;
  machine.defaultDllDirectoryCalls.push_back(flags);
  return true;
}

bool SetDllDirectoryIfPresent(const WChar* folder) {
  sim::detail::Enter("GetProcAddress(SetDllDirectoryW)");
  auto& machine = sim::machine();
  if (!machine.hasSetDllDirectory) return false;
  // Enter is used rather than Fails, so a fault on SetDllDirectoryW is consumed but the call still
  // succeeds; a null folder is recorded as the text "(null)".
  sim::detail::Enter("SetDllDirectoryW");
  machine.dllDirectoryCalls.emplace_back(folder ? folder : u"(null)");
  return true;
}
}  // namespace platform
