// Simulated MoveFileExW with MOVEFILE_REPLACE_EXISTING and FlushFileBuffers, over the model of sim_file_system. A
// read-only target is refused as Windows refuses it (Wine run as root replaces it).
#include "platform/file_replace.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace platform {
using namespace sim::fs;

bool MoveFileReplacing(const WChar* source, const WChar* target) {
  constexpr uint32_t kErrorNotSameDevice = 17;
  if (sim::detail::Fails("MoveFileExW")) return false;
  Path from, to;
  Place old, place;
  if (uint32_t e = LocateExisting(source, old, &from)) return Refuse(e);
  if (uint32_t e = Resolve(target, to)) return Refuse(e);
  if (uint32_t e = Locate(to, place)) return Refuse(e);
  if (to.parts.empty() || !place.parent) return Refuse(win::kErrorPathNotFound);
  Node& moved = *old.node;
  if (moved.IsFolder()) return Refuse(win::kErrorAccessDenied);
  // Renaming needs delete access to the file moved, and to the one it replaces.
  constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;
  if (moved.running || ShareConflict(moved, kDelete, kShareAll)) return Refuse(win::kErrorSharingViolation);
  if (from.drive != to.drive) return Refuse(kErrorNotSameDevice);
  std::shared_ptr<Node> keep = old.node;
  if (place.node && place.node != keep) {
    Node& replaced = *place.node;
    if (replaced.IsFolder() || replaced.running || (replaced.attributes & win::kFileAttributeReadonly) ||
        HasOpenHandles(replaced) || !replaced.elsewhere.empty())
      return Refuse(win::kErrorAccessDenied);
    TakeSpace(to.drive, -int64_t(replaced.content.size()));
    Detach(*place.parent, replaced);
  }
  Detach(*old.parent, moved);
  moved.name = to.parts.back();
  Insert(*place.parent, keep);
  return true;
}

bool FlushFileToDisk(FileHandle file) {
  if (sim::detail::Fails("FlushFileBuffers")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  return (f->access & kWrite) ? true : Refuse(win::kErrorAccessDenied);
}
}  // namespace platform
