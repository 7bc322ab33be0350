// CreateProcessW records what it was asked to start; no program runs.
#include "platform/process_start.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace {
using namespace sim::fs;

bool IsFile(const std::u16string& path) {
  Place place;
  return LocateExisting(path.c_str(), place) == 0 && !place.node->IsFolder();
}

// The file a candidate names: as written, or with ".exe" when its name has no extension; a bare
// name is looked for in the current folder and then the system folder.
std::u16string FindProgram(std::u16string candidate) {
  if (candidate.empty()) return {};
  size_t name = candidate.find_last_of(u"\\/:");
  name = name == std::u16string::npos ? 0 : name + 1;
  if (candidate.find(u'.', name) == std::u16string::npos) candidate += u".exe";
  if (name > 0) return IsFile(candidate) ? candidate : std::u16string();
  for (const std::u16string& folder : {state().currentFolder, sim::machine().systemFolder}) {
    std::u16string path = folder + u"\\" + candidate;
    if (IsFile(path)) return path;
  }
  return {};
}

// The program of a command line: a quoted first token, or the shortest run of blank-separated
// words that names a file, as CreateProcessW tries them.
std::u16string ProgramOf(std::u16string_view line) {
  if (!line.empty() && line[0] == u'"') {
    size_t close = line.find(u'"', 1);
    return FindProgram(std::u16string(line.substr(1, close == std::u16string_view::npos ? close : close - 1)));
  }
  for (size_t end = 0; end <= line.size(); ++end) {
    if (end < line.size() && line[end] != u' ' && line[end] != u'\t') continue;
    std::u16string found = FindProgram(std::u16string(line.substr(0, end)));
    if (!found.empty()) return found;
    if (end == line.size()) break;
  }
  return {};
}
}  // namespace

namespace platform {
bool StartProcess(WChar* commandLine, bool inheritHandles, uint32_t creationFlags, uint16_t showWindow) {
  if (sim::detail::Fails("CreateProcessW")) return false;
  std::u16string_view line = commandLine ? std::u16string_view(commandLine) : std::u16string_view();
  std::u16string program = ProgramOf(line);
  if (program.empty()) return Refuse(win::kErrorFileNotFound);
  sim::machine().startedProcesses.push_back({std::u16string(line), program, state().currentFolder,
                                             inheritHandles, creationFlags, showWindow,
                                             sim::machine().environment});
  return true;
}
}  // namespace platform
