// CopyFileW and GetShortPathNameW over the simulated file system.
#include <algorithm>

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
  void* target = OpenNode(to, win::kGenericWrite, 0, failIfExists ? win::kCreateNew : win::kCreateAlways,
                          sourceNode->attributes);
  if (target == kInvalidHandle) {
    uint32_t error = LastError();
    CloseOpenFile(source);
    return Refuse(error);
  }
  OpenFile* t = FindOpenFile(target);
  uint32_t error = SetLength(*t->node, t->drive, sourceNode->content.size());
  if (error == 0) {
    std::copy(sourceNode->content.begin(), sourceNode->content.end(), t->node->content.begin());
    t->node->attributes = sourceNode->attributes == 0 ? win::kFileAttributeArchive : sourceNode->attributes;
    t->node->written = sourceNode->written;
  }
  CloseOpenFile(target);
  CloseOpenFile(source);
  if (error) return Refuse(error);
  SetLastErrorCode(0);
  return true;
}

uint32_t ShortPathOf(const WChar* path, WChar* out, uint32_t capacity) {
  if (sim::detail::Fails("GetShortPathNameW")) return 0;
  Path resolved;
  Place place;
  if (uint32_t e = LocateExisting(path, place, &resolved)) {
    SetLastErrorCode(e);
    return 0;
  }
  std::u16string text = std::u16string(1, resolved.drive) + u":";
  auto folder = state().drives[resolved.drive].root;
  for (const auto& part : resolved.parts) {
    auto child = folder->Child(part);
    text += u"\\" + (IsShortName(part) ? part : ShortNameOf(*folder, *child));
    folder = child;
  }
  if (resolved.parts.empty()) text += u"\\";
  uint32_t length = uint32_t(text.size());
  if (length + 1 > capacity) return length + 1;
  std::copy(text.begin(), text.end(), out);
  out[length] = 0;
  return length;
}
}  // namespace platform
