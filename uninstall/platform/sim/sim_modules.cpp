#include "platform/last_error.h"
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
  const sim::Module* m = sim::FindModule(module ? module : sim::kExeModule);
  if (!m) {
    SetLastErrorCode(win::kErrorInvalidHandle);
    return 0;
  }
  if (capacity == 0) {
    SetLastErrorCode(win::kErrorInsufficientBuffer);
    return 0;
  }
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
  if (!m || capacity <= 0) return 0;
  for (const auto& [key, text] : m->strings) {
    if (key != id) continue;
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
  int answer = win::kIdOk;
  size_t index = machine.messageBoxes.size();
  if (index < machine.messageBoxAnswers.size()) answer = machine.messageBoxAnswers[index];
  machine.messageBoxes.push_back({owner, text ? text : u"", caption ? caption : u"", flags, answer});
  return answer;
}
}  // namespace platform
