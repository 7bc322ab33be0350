// Simulated renames, now and at the next restart.
#include "platform/file_moves.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {
constexpr char16_t kSessionManager[] = u"HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
constexpr char16_t kPendingMoves[] = u"PendingFileRenameOperations";
constexpr char16_t kNtPrefix[] = u"\\??\\";

std::u16string FullForm(const Path& path) {
  // Example: drive 'C' with parts {"a","b"} gives "C:\a\b"; with no parts it gives "C:\".
  std::u16string text{path.drive, u':', u'\\'};
  for (size_t i = 0; i < path.parts.size(); ++i) text += (i ? u"\\" : u"") + path.parts[i];
  return text;
}

// True when inner is folder itself or lies anywhere below it; MovePath uses it to keep a folder
// from moving into itself.
bool Holds(const Node& folder, const Node& inner) {
  if (&folder == &inner) return true;
  for (const auto& c : folder.children)
    if (Holds(*c, inner)) return true;
  return false;
}

bool IsCurrentFolder(const Node& node) {
  Place current;
  // Compares node identity; if the current folder cannot be located, no node counts as current.
  return LocateExisting(state().currentFolder.c_str(), current) == 0 && current.node.get() == &node;
}

// The REG_MULTI_SZ strings of the pending list, without the closing empty string.
std::vector<std::u16string> PendingStrings() {
  std::vector<std::u16string> strings;
  auto value = GetRegistryValue(kSessionManager, kPendingMoves);
  if (!value) return strings;
  std::u16string current;
  const auto& d = value->data;
  // The data is little-endian UTF-16. An odd final byte is ignored, and characters after the last
  // NUL are dropped because only a NUL ends a string.
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    char16_t c = char16_t(d[i] | (d[i + 1] << 8));
    if (c) {
      current += c;
      continue;
    }
    strings.push_back(current);
    current.clear();
  }
  // The double NUL at the end yields one extra empty string. For the pair {"a","b"} the data
  // "a\0b\0\0" splits into {"a","b",""}; that count is odd with an empty last, so the "" goes. For
  // a deletion pair, "a\0\0\0" splits into {"a","",""} and becomes {"a",""}, keeping the empty
  // target.
  if (!strings.empty() && strings.back().empty() && strings.size() % 2 == 1) strings.pop_back();
  return strings;
}
}  // namespace
}  // namespace sim::fs

namespace sim {
std::vector<RestartMove> PendingRestartMoves() {
  auto strings = fs::PendingStrings();
  auto bare = [](const std::u16string& s) {
    return s.rfind(fs::kNtPrefix, 0) == 0 ? s.substr(4) : s;
  };
  std::vector<RestartMove> moves;
  // Strings are taken as source and target pairs; an odd string left over is ignored.
  for (size_t i = 0; i + 1 < strings.size(); i += 2) moves.push_back({bare(strings[i]), bare(strings[i + 1])});
  return moves;
}
}  // namespace sim

namespace platform {
using namespace sim::fs;

bool MovePath(const WChar* from, const WChar* to) {
  if (sim::detail::Fails("MoveFileW")) return false;
  Path source, target;
  Place src, dst;
  if (uint32_t e = LocateExisting(from, src, &source)) return Refuse(e);
  if (uint32_t e = Resolve(to, target)) return Refuse(e);
  if (uint32_t e = Locate(target, dst)) return Refuse(e);
  // Moving a drive root, or moving something onto a root, is refused as access denied.
  if (!src.parent || target.parts.empty()) return Refuse(win::kErrorAccessDenied);
  if (!dst.parent) return Refuse(win::kErrorPathNotFound);
  std::shared_ptr<Node> node = src.node;
  // An existing target that is the same node is allowed, as when a file is renamed to another case
  // of its name or through its 8.3 alias.
  if (dst.node && dst.node != node) return Refuse(win::kErrorAlreadyExists);
  if (target.parts.back().size() > kMaxNameLength) return Refuse(win::kErrorFileNotFound);
  constexpr uint32_t kShareAll = win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;
  // A rename needs delete access, so any open that does not share delete blocks it.
  if (ShareConflict(*node, kDelete, kShareAll)) return Refuse(win::kErrorSharingViolation);
  if (node->IsFolder()) {
    // Folders never cross drives. A file moved across drives takes room on the target before
    // giving it back on the source, so a full target leaves both drives unchanged.
    if (target.drive != source.drive) return Refuse(win::kErrorNotSameDevice);
    if (IsCurrentFolder(*node)) return Refuse(win::kErrorSharingViolation);
    // Refuses when the destination folder is the folder moved or lies below it.
    if (Holds(*node, *dst.parent)) return Refuse(win::kErrorSharingViolation);
  } else if (target.drive != source.drive) {
    if (!TakeSpace(target.drive, int64_t(node->content.size()))) return Refuse(win::kErrorDiskFull);
    TakeSpace(source.drive, -int64_t(node->content.size()));
  }
  // The local shared_ptr keeps the node alive while detached; Insert then sorts it into place and
  // gives it a new 8.3 alias for its new folder.
  Detach(*src.parent, *node);
  node->name = target.parts.back();
  Insert(*dst.parent, node);
  return true;
}

bool MovePathAtRestart(const WChar* from, const WChar* to) {
  if (sim::detail::Fails("MoveFileExW")) return false;
  // Only an administrator may schedule moves for the next restart.
  if (!sim::machine().administrator) return Refuse(win::kErrorAccessDenied);
  Path source, target;
  if (uint32_t e = Resolve(from, source)) return Refuse(e);
  // A null `to` schedules a deletion, stored as an empty target string.
  if (to) {
    if (uint32_t e = Resolve(to, target)) return Refuse(e);
  }
  // The whole value is rebuilt: the existing pairs, then this one appended.
  std::vector<std::u16string> strings = PendingStrings();
  strings.push_back(kNtPrefix + FullForm(source));
  strings.push_back(to ? kNtPrefix + FullForm(target) : std::u16string());
  sim::RegValue value{win::kRegMultiSz, {}};
  // Each character goes out as two bytes, low byte first, matching what PendingStrings reads back.
  auto put = [&value](char16_t c) { value.data.insert(value.data.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)}); };
  for (const auto& s : strings) {
    for (char16_t c : s) put(c);
    put(0);
  }
  // The extra NUL closes the multi-string list; PendingStrings strips the empty string it
  // produces.
  put(0);
  sim::PutRegistryValue(kSessionManager, kPendingMoves, value);
  return true;
}
}  // namespace platform
