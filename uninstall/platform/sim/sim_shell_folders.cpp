/*
 * Answers shell folder queries from the machine's table of CSIDL paths, reporting a folder only
 * once it exists on the simulated disk; MakeShellFolders creates every folder in the table.
 */
#include "platform/last_error.h"
#include "platform/shell_folders.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"

namespace {
bool Lookup(int csidl, WChar* out) {
  for (const auto& [id, path] : sim::machine().shellFolders) {
    // The first entry for this CSIDL whose folder exists wins; on failure `out` is left empty.
    if (id != csidl || !sim::PathExists(path)) continue;
    // The path is cut to kShellPathCapacity - 1 units to leave room for the terminator.
    size_t n = path.size() < size_t(platform::kShellPathCapacity) ? path.size() : platform::kShellPathCapacity - 1;
    path.copy(out, n);
    out[n] = 0;
    return true;
  }
  out[0] = 0;
  return false;
}
}  // namespace

namespace sim {
void MakeShellFolders() {
  for (const auto& [id, path] : machine().shellFolders) MakeFolder(path);
}
}  // namespace sim

namespace platform {
bool GetFolderPath(int csidl, WChar* out) {
  if (sim::detail::Fails("SHGetFolderPathW")) return false;
  return Lookup(csidl, out);
}

bool GetSpecialFolderPath(int csidl, WChar* out) {
  // Both injected failure points are checked in turn, and each leaves `out` empty.
  if (sim::detail::Fails("SHGetSpecialFolderLocation")) {
    out[0] = 0;
    return false;
  }
  if (sim::detail::Fails("SHGetPathFromIDListW")) {
    out[0] = 0;
    return false;
  }
  return Lookup(csidl, out);
}
}  // namespace platform
