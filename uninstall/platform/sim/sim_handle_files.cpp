// Simulated calls through open handles: folder listings, identities, deletion on close.
#include "platform/handle_files.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {
// Depth-first search by address from a folder, returning the folder that directly holds node.
std::shared_ptr<Node> ParentIn(const std::shared_ptr<Node>& folder, const Node& node) {
  for (const auto& child : folder->children) {
    if (child.get() == &node) return folder;
    if (auto found = ParentIn(child, node)) return found;
  }
  return nullptr;
}

std::shared_ptr<Node> ParentOf(const Node& node) {
  for (const auto& [letter, drive] : state().drives)
    if (auto found = ParentIn(drive.root, node)) return found;
  return nullptr;
}

bool IsLink(const Node& node) { return (node.attributes & win::kFileAttributeReparsePoint) != 0; }
}  // namespace

// The last handle of an entry marked for deletion takes it with it (a folder only when still
// empty, as Windows refuses new entries in a folder about to go).
void CloseMarked(const std::shared_ptr<Node>& node) {
  // Any remaining record for the node keeps the entry; only the last handle to close removes it.
  for (const auto& [id, f] : state().files)
    if (f.node == node) return;
  // A real folder that gained entries stays. A junction goes whatever it holds, and a root, having
  // no parent, stays.
  if (node->IsFolder() && !IsLink(*node) && !node->children.empty()) return;
  if (auto parent = ParentOf(*node)) Detach(*parent, *node);
}
}  // namespace sim::fs

namespace platform {
using namespace sim::fs;

// Continues from the handle's listed counter across calls, filling at most kFolderEntriesAtOnce
// entries. With three children, the first call gives ".", "..", and the three names; the next call
// gives 0 with ERROR_NO_MORE_FILES.
uint32_t ReadFolderEntries(FileHandle folder, bool restart, FolderEntry* entries) {
  if (sim::detail::Fails("GetFileInformationByHandleEx")) return 0;
  OpenFile* f = FindOpenFile(folder);
  if (!f) {
    SetLastErrorCode(win::kErrorInvalidHandle);
    return 0;
  }
  // A file handle is an invalid parameter, while a folder opened without list or read rights is
  // access denied.
  if (!f->node->IsFolder() || !(f->rights & (win::kFileListDirectory | win::kGenericRead))) {
    SetLastErrorCode(f->node->IsFolder() ? win::kErrorAccessDenied : win::kErrorInvalidParameter);
    return 0;
  }
  if (restart) f->listed = 0;
  // The folder's own entries, never what a junction leads to; "." and ".." come first.
  const auto& children = f->node->children;
  uint32_t count = 0;
  for (; count < kFolderEntriesAtOnce && f->listed < children.size() + 2; ++count, ++f->listed) {
    FolderEntry& e = entries[count];
    e = FolderEntry{};
    if (f->listed < 2) {
      e.attributes = win::kFileAttributeDirectory;
      e.name[0] = u'.';
      e.name[1] = f->listed == 1 ? u'.' : 0;
      continue;
    }
    const Node& child = *children[f->listed - 2];
    e.attributes = child.ReportedAttributes();
    e.fileId = child.id;
    // The name is copied up to 255 characters; the rest stays zero from the reset above.
    for (size_t i = 0; i < child.name.size() && i < 255; ++i) e.name[i] = child.name[i];
  }
  if (count == 0) SetLastErrorCode(win::kErrorNoMoreFiles);
  return count;
}

bool IdentifyHandle(FileHandle file, HandleIdentity& identity) {
  if (sim::detail::Fails("GetFileInformationByHandle")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  identity.attributes = f->node->ReportedAttributes();
  // The volume number includes the drive letter, so identities on different drives never compare
  // equal.
  identity.volume = 0x5A000000u | f->drive;
  identity.fileId = f->node->id;
  return true;
}

bool DeleteThroughHandle(FileHandle file) {
  if (sim::detail::Fails("SetFileInformationByHandle")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  const Node& node = *f->node;
  if (!(f->access & kDelete)) return Refuse(win::kErrorAccessDenied);
  if ((node.attributes & win::kFileAttributeReadonly) || node.running) return Refuse(win::kErrorAccessDenied);
  if (node.IsFolder() && !IsLink(node) && !node.children.empty()) return Refuse(win::kErrorDirNotEmpty);
  if (!ParentOf(node)) return Refuse(win::kErrorAccessDenied);  // a drive's root
  // Only marks the handle. The entry goes when the last handle closes, through CloseMarked.
  f->deleteOnClose = true;
  return true;
}

bool ChangeHandleAttributes(FileHandle file, uint32_t attributes) {
  if (sim::detail::Fails("SetFileInformationByHandle")) return false;
  OpenFile* f = FindOpenFile(file);
  if (!f) return Refuse(win::kErrorInvalidHandle);
  // Needs write-attributes or generic-write among the rights that were requested, not the derived
  // access bits.
  if (!(f->rights & (win::kFileWriteAttributes | win::kGenericWrite))) return Refuse(win::kErrorAccessDenied);
  constexpr uint32_t kKept = win::kFileAttributeDirectory | win::kFileAttributeReparsePoint;
  Node& node = *f->node;
  if (attributes != 0)  // zero leaves them as they are
    node.attributes = (attributes & ~(kKept | win::kFileAttributeNormal)) | (node.attributes & kKept);
  return true;
}
}  // namespace platform
