// The shell's deletion of files and folder trees, over the simulated file system. Confirmations
// and the recycle bin are not modelled: everything named is deleted for good, read-only entries
// in a tree too. The deletion stops at the first entry it cannot delete (in use, or the current
// folder), keeping what it deleted before. A junction or another reparse point is removed as a
// link, as Windows does since Vista: the deletion never goes through it. (Wine 8 cannot make
// junctions; it follows the Unix symbolic links of its prefix, which appear as reparse points.)
#include <string>
#include <vector>

#include "platform/shell_files.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {
constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;

// Every folder on the way to the process's current folder is in use.
bool IsCurrentFolderOrAbove(const Node& folder) {
  Path path;
  if (Resolve(state().currentFolder.c_str(), path) != 0 || !state().drives.count(path.drive)) return false;
  std::shared_ptr<Node> at = state().drives.at(path.drive).root;
  for (const auto& part : path.parts) {
    at = at->Child(part);
    if (!at) return false;
    if (at.get() == &folder) return true;
  }
  return false;
}

// Deletes one entry of `parent` with all it holds; 0 or the Win32 error that stopped it, with
// what was deleted before staying deleted.
uint32_t DeleteEntry(Node& parent, const std::shared_ptr<Node>& node, char16_t drive) {
  if (node->IsFolder() && !(node->attributes & win::kFileAttributeReparsePoint)) {
    std::vector<std::shared_ptr<Node>> children = node->children;
    for (const auto& child : children)
      if (uint32_t e = DeleteEntry(*node, child, drive)) return e;
    if (IsCurrentFolderOrAbove(*node)) return win::kErrorSharingViolation;
  } else if (!node->IsFolder()) {
    if (node->running) return win::kErrorAccessDenied;
    if (ShareConflict(*node, kDelete, kShareAll)) return win::kErrorSharingViolation;
    TakeSpace(drive, -int64_t(node->content.size()));
  }
  Detach(parent, *node);
  return 0;
}
}  // namespace
}  // namespace sim::fs

namespace platform {
namespace {
constexpr int kDeInvalidFiles = 0x7C;  // a folder on the way to a named path is missing
}  // namespace

int ShellDelete(const WChar* from, uint32_t flags) {
  (void)flags;  // no questions are asked in the simulation, and nothing is kept for undo
  if (uint32_t e = sim::detail::Enter("SHFileOperationW")) return int(e);
  std::vector<std::u16string> names;
  for (const WChar* p = from; p && *p; p += std::u16string_view(p).size() + 1) names.emplace_back(p);
  for (const auto& name : names) {
    sim::fs::Path path;
    sim::fs::Place place;
    if (uint32_t e = sim::fs::LocateExisting(name.c_str(), place, &path))
      return e == win::kErrorPathNotFound ? kDeInvalidFiles : int(e);
    if (!place.parent) return int(win::kErrorAccessDenied);  // a drive's root
    // A read-only file named in the list is refused (in a tree it is deleted all the same).
    if (!place.node->IsFolder() && (place.node->attributes & win::kFileAttributeReadonly))
      return int(win::kErrorAccessDenied);
    if (uint32_t e = sim::fs::DeleteEntry(*place.parent, place.node, path.drive)) return int(e);
  }
  return 0;
}
}  // namespace platform
