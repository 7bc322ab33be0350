#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/program.h"
#include "platform/version_facts.h"

namespace platform {
bool QueryOsVersion(OsVersion& v) {
  if (sim::detail::Fails("GetVersionExW")) return false;
  const auto& os = sim::machine().os;
  v = {os.major, os.minor, os.build, os.platformId, os.servicePackMajor};
  return true;
}

Wow64Answer QueryWow64Process() {
  sim::detail::Enter("GetProcAddress(IsWow64Process)");
  if (!sim::machine().os.hasIsWow64Process) return Wow64Answer::Unavailable;
  if (sim::detail::Fails("IsWow64Process")) return Wow64Answer::Failed;
  return sim::machine().os.wow64 ? Wow64Answer::Yes : Wow64Answer::No;
}

// Each COM step of the query is a call of its own, so that a test can fail any one of them.
bool QueryOperatingSystemNames(std::vector<std::u16string>& names) {
  if (sim::detail::Fails("CoCreateInstance(WbemLocator)")) return false;
  if (sim::detail::Fails("SysAllocString")) EndOutOfMemory();  // the namespace
  if (sim::detail::Fails("IWbemLocator::ConnectServer")) return false;
  if (sim::detail::Fails("CoSetProxyBlanket")) return false;
  if (sim::detail::Fails("SysAllocString")) EndOutOfMemory();  // the language
  if (sim::detail::Fails("SysAllocString")) EndOutOfMemory();  // the query
  if (sim::detail::Fails("IWbemServices::ExecQuery")) return false;
  for (const auto& name : sim::machine().os.wmiNames) {
    if (sim::detail::Fails("IEnumWbemClassObject::Next")) return true;
    if (sim::detail::Fails("IWbemClassObject::Get")) continue;
    if (name) names.push_back(*name);
  }
  sim::detail::Enter("IEnumWbemClassObject::Next");  // the call that finds no further object
  return true;
}
}  // namespace platform
