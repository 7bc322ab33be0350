// CopyFileW over the simulated file system.

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace platform {
using namespace sim::fs;

bool CopyFileTo(const WChar* from, const WChar* to, bool failIfExists) {
  if (sim::detail::Fails("CopyFileW")) return false;
  void* source = OpenNode(from, win::kGenericRead, win::kFileShareRead, win::kOpenExisting, 0);
  if (source == kInvalidHandle) return false;
  std::shared_ptr<Node> sourceNode = FindOpenFile(source)->node;
  // The target is opened for writing with no sharing and takes the source's attributes at
  // creation; the source is opened for reading with read sharing, so a conflicting open on either
  // side makes the copy fail with OpenNode's error.
  void* target = OpenNode(to, win::kGenericWrite, 0, failIfExists ? win::kCreateNew : win::kCreateAlways,
                          sourceNode->attributes);
  if (target == kInvalidHandle) {
    // The open's error is taken before the source handle is closed, so Refuse reports why the
    // target could not be opened.
    uint32_t error = LastError();
    CloseOpenFile(source);
    return Refuse(error);
  }
  OpenFile* t = FindOpenFile(target);
  // Charges the drive only for the difference between the source's size and the target's current
  // size; on failure the target keeps its contents and both handles are still closed.
  uint32_t error = AllowLength(*t->node, t->drive, sourceNode->content.size());
  if (error == 0) {
    t->node->content = sourceNode->content;
    // Stored attributes of 0 are given to the copy as archive.
    t->node->attributes = sourceNode->attributes == 0 ? win::kFileAttributeArchive : sourceNode->attributes;
    t->node->written = sourceNode->written;
  }
  CloseOpenFile(target);
  CloseOpenFile(source);
  if (error) return Refuse(error);
  SetLastErrorCode(0);
  return true;
}
}  // namespace platform
