/*
 * Holds the single simulated machine and the bookkeeping that every simulated call passes through:
 * a log of call names, a list of injected faults and the last-error slot. Each entry point calls
 * Enter or Fails first. These log the name, run the machine's beforeCall hook and consume a
 * matching fault, and Fails also stores that fault's error as the last error. Reset swaps in a
 * fresh State and rebuilds files and shell folders, so logs and faults end with the test.
 */
#include "platform/sim/sim.h"

#include <algorithm>

#include "platform/last_error.h"

namespace sim {
namespace {
// A fault on calls named `call`: the first `skip` matches pass, then `times` matches fail with
// `error`; zero means spent, and a negative count never runs out.
struct Fault {
  std::string call;
  uint32_t error;
  int skip;
  int times;
};

struct State {
  Machine machine;
  std::vector<std::string> calls;
  std::vector<Fault> faults;
  uint32_t lastError = 0;
};

State& state() {
  static State s;
  return s;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
  auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return up(x) == up(y); });
}
}  // namespace

Machine& machine() { return state().machine; }

void Reset() {
  state() = State{};
  detail::ResetFiles();
  MakeShellFolders();
}

void FailCall(std::string_view call, uint32_t error, int skip, int times) {
  state().faults.push_back({std::string(call), error, skip, times});
}

const std::vector<std::string>& CallLog() { return state().calls; }

size_t CountCalls(std::string_view call) {
  const auto& c = state().calls;
  return size_t(std::count(c.begin(), c.end(), call));
}

void SetEnvironmentVariable(std::u16string_view name, std::optional<std::u16string_view> value) {
  auto& env = machine().environment;
  std::erase_if(env, [&](const EnvironmentVariable& v) { return SameNameNoCase(v.name, name); });
  if (value) env.push_back({std::u16string(name), std::u16string(*value)});
}

namespace detail {
uint32_t Enter(const char* call) {
  state().calls.emplace_back(call);
  if (machine().beforeCall) machine().beforeCall(call);
  // Faults are tried in the order added, and a fault that is still skipping uses up the call but
  // lets a later fault fire on it.
  for (auto& f : state().faults) {
    if (f.call != call || f.times == 0) continue;
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    if (f.times > 0) --f.times;
    return f.error;
  }
  return 0;
}

bool Fails(const char* call) {
  uint32_t error = Enter(call);
  if (error == 0) return false;
  state().lastError = error;
  return true;
}

uint32_t& LastErrorSlot() { return state().lastError; }
}  // namespace detail
}  // namespace sim

namespace platform {
uint32_t LastError() { return sim::detail::LastErrorSlot(); }
void SetLastErrorCode(uint32_t error) { sim::detail::LastErrorSlot() = error; }
}  // namespace platform
