// The simulated file system: drives, the tree of folders and files, and path resolution.
#include "platform/sim/sim_file_system.h"

#include <algorithm>

#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"

namespace sim::fs {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Only ASCII letters are upper-cased; every other character is returned unchanged.
char16_t UpperLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool IsWildcard(char16_t c) { return c == u'*' || c == u'?'; }
bool IsInvalidInName(char16_t c) {
  // Control characters and separators are refused here; wildcards are judged separately by
  // CheckName.
  return c < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'"' || c == u'<' || c == u'>' ||
         c == u'|';
}

// 0 or ERROR_INVALID_NAME for one component.
uint32_t CheckName(std::u16string_view name, bool wildcards) {
  for (char16_t c : name)
    if (IsInvalidInName(c) || (!wildcards && IsWildcard(c))) return win::kErrorInvalidName;
  return 0;
}

// Empty parts are kept: "a\b\" gives {"a","b",""} and "" gives {""}. With slashToo set, '/' also
// separates.
std::vector<std::u16string> Split(std::u16string_view s, bool slashToo) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : s) {
    if (c == u'\\' || (slashToo && c == u'/')) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// "\\?\X:\a\b": no normalisation at all.
uint32_t ResolveLong(std::u16string_view rest, Path& out, bool wildcards) {
  // UNC paths under "\\?\" are not supported and give path not found; anything other than the
  // "X:\" form gives bad device type.
  if (rest.size() >= 4 && SameName(rest.substr(0, 4), u"UNC\\")) return win::kErrorPathNotFound;
  if (rest.size() < 3 || !IsLetter(rest[0]) || rest[1] != u':' || rest[2] != u'\\')
    return win::kErrorBadDevType;
  out.drive = UpperLetter(rest[0]);
  std::u16string_view below = rest.substr(3);
  if (below.empty()) return 0;
  // Only backslashes split here. A trailing separator leaves an empty last part, which is removed
  // and recorded as folderOnly. Any other empty part, ".", or ".." is invalid because nothing is
  // normalised.
  out.parts = Split(below, false);
  if (out.parts.back().empty()) {
    out.parts.pop_back();
    out.folderOnly = true;
  }
  for (size_t i = 0; i < out.parts.size(); ++i) {
    const auto& p = out.parts[i];
    if (p.empty() || p == u"." || p == u"..") return win::kErrorInvalidName;
    // Wildcards are allowed only in the last component, and only when the caller asks for them.
    if (uint32_t e = CheckName(p, wildcards && i + 1 == out.parts.size())) return e;
  }
  return 0;
}

// A plain path: made absolute, then its components normalised as the API does.
uint32_t ResolvePlain(std::u16string_view path, Path& out, bool wildcards) {
  const State& s = state();
  // Two leading separators mark a UNC or device path.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
    return win::kErrorPathNotFound;  // UNC and device paths: no server answers
  std::u16string full;
  const std::u16string& cwd = s.currentFolder;
  // Drive-relative paths: "C:foo" with current folder "C:\x" becomes "C:\x\foo", while "D:foo"
  // becomes "D:\foo".
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == u':') {
    bool rooted = path.size() >= 3 && IsSeparator(path[2]);
    if (rooted)
      full = std::u16string(path);
    else if (!cwd.empty() && UpperLetter(cwd[0]) == UpperLetter(path[0]))
      full = cwd + u"\\" + std::u16string(path.substr(2));
    else  // another drive's own current folder is not kept: its root stands in
      full = std::u16string(path.substr(0, 2)) + u"\\" + std::u16string(path.substr(2));
  } else if (!path.empty() && IsSeparator(path[0])) {
    // A rooted path without a drive takes the current folder's drive: "\a" with current folder
    // "C:\x" becomes "C:\a".
    full = cwd.substr(0, 2) + std::u16string(path);
  } else {
    full = cwd + u"\\" + std::u16string(path);
  }
  out.drive = UpperLetter(full[0]);
  // Skips the "X:\" prefix. Slashes split too, since plain paths accept either separator.
  std::vector<std::u16string> raw = Split(std::u16string_view(full).substr(3), true);
  // "C:\" alone splits into {""}, which is not a trailing separator; "C:\a\" splits into {"a",""},
  // which is.
  bool trailing = raw.size() > 1 && raw.back().empty();
  std::vector<std::u16string> parts;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::u16string p = raw[i];
    bool last = i + 1 == raw.size();
    if (p.empty()) continue;
    if (p == u".") continue;
    // ".." at the root stays at the root.
    if (p == u"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!last) {
      // An inner "a.." becomes "a.", while a last component "b. ." loses all its trailing dots and
      // spaces and becomes "b".
      if (p.back() == u'.') p.pop_back();  // one dot only, as the API does
    } else {
      while (!p.empty() && (p.back() == u'.' || p.back() == u' ')) p.pop_back();
    }
    // A component stripped to nothing is dropped.
    if (!p.empty()) parts.push_back(p);
  }
  if (s.plainPathLimit != 0) {
    // Example: parts {"ab","c"} give 2 + 3 + 2 = 7, the length of "C:\ab\c". A limit of 7 then
    // refuses the path, and a limit of 0 means there is no limit.
    size_t length = parts.empty() ? 3 : 2;  // "C:\" alone, or "C:" and "\name" per part
    for (const auto& p : parts) length += 1 + p.size();
    if (length >= s.plainPathLimit) return win::kErrorPathNotFound;
  }
  for (size_t i = 0; i < parts.size(); ++i)
    if (uint32_t e = CheckName(parts[i], wildcards && i + 1 == parts.size())) return e;
  out.parts = std::move(parts);
  out.folderOnly = trailing;
  return 0;
}
bool IsShortNameChar(char16_t c) {
  constexpr std::u16string_view kNotInShortNames = u"\"*+,/:;<=>?[\\]|.";
  // Only printable ASCII above the space, minus the listed characters, is allowed.
  return c > 32 && c < 127 && kNotInShortNames.find(c) == std::u16string_view::npos;
}

// At most eight characters, a dot and three, all of them ones an 8.3 name may hold.
bool IsShortName(std::u16string_view name) {
  size_t dot = name.find(u'.');
  std::u16string_view base = name.substr(0, dot);
  std::u16string_view ext = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
  // "README" passes; "a.b.c" fails because its extension holds a dot; "abc." fails because its
  // extension is empty.
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::u16string_view::npos && ext.empty()) return false;
  for (char16_t c : base)
    if (!IsShortNameChar(c)) return false;
  for (char16_t c : ext)
    if (!IsShortNameChar(c)) return false;
  return true;
}

// The upper-cased characters of part that an 8.3 name may hold, others as '_', blanks dropped.
std::u16string ShortPart(std::u16string_view part, size_t most) {
  std::u16string out;
  for (char16_t c : part) {
    // Stops once `most` characters are kept; skipped spaces and dots do not count toward it.
    if (out.size() == most) break;
    if (c == u' ' || c == u'.') continue;
    out += IsShortNameChar(c) ? UpperLetter(c) : u'_';
  }
  return out;
}

// As Windows makes them: "LONGNA~1" to "LONGNA~4", then two letters, four hex digits of a hash
// of the long name and "~1".
std::u16string NewShortName(const Node& folder, std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  // The last dot starts the extension, but a dot at position 0 does not, so ".profile" is treated
  // as a base name only. Example: "Long File Name.txt" gives base "LONGFI", ext ".TXT" and first
  // candidate "LONGFI~1.TXT".
  bool hasExt = dot != std::u16string_view::npos && dot > 0;
  std::u16string base = ShortPart(hasExt ? name.substr(0, dot) : name, 6);
  std::u16string ext = hasExt ? ShortPart(name.substr(dot + 1), 3) : std::u16string();
  if (base.empty()) base = u"_";
  if (!ext.empty()) ext = u"." + ext;
  for (char16_t n = u'1'; n <= u'4'; ++n) {
    std::u16string candidate = base + u'~' + n + ext;
    if (!folder.Child(candidate)) return candidate;
  }
  // When ~1 to ~4 are all taken, a hash of the long name supplies the digits, and k is added to it
  // until the name is free in the folder.
  uint32_t hash = 2166136261u;
  for (char16_t c : name) hash = (hash ^ c) * 16777619u;
  for (uint32_t k = 0;; ++k) {
    std::u16string candidate = base.substr(0, 2);
    // Shifts 12, 8, 4 and 0 give four hex digits of the low 16 bits of hash + k.
    for (int shift = 12; shift >= 0; shift -= 4) candidate += u"0123456789ABCDEF"[((hash + k) >> shift) & 0xF];
    candidate += u"~1" + ext;
    if (!folder.Child(candidate)) return candidate;
  }
}
}  // namespace

State& state() {
  // A function-local static gives one State for the process; ResetFiles replaces it wholesale.
  static State s;
  return s;
}

bool Node::IsFolder() const { return (attributes & win::kFileAttributeDirectory) != 0; }

std::shared_ptr<Node> Node::Child(std::u16string_view wanted) const {
  // A name longer than any component can be never matches.
  if (wanted.size() > kMaxNameLength) return nullptr;
  for (const auto& c : children)
    if (SameName(c->name, wanted)) return c;
  // Long names are searched before aliases, so an entry whose own name matches wins over another
  // entry's alias.
  for (const auto& c : children)
    if (!c->shortName.empty() && SameName(c->shortName, wanted)) return c;
  return nullptr;
}

uint32_t Node::ReportedAttributes() const {
  // Stored attributes of 0 are reported as normal.
  return attributes == 0 ? win::kFileAttributeNormal : attributes;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return sim::detail::UpperCase(x) == sim::detail::UpperCase(y);
         });
}

std::shared_ptr<Node> NewNode(std::u16string_view name, uint32_t attributes) {
  auto n = std::make_shared<Node>();
  n->name = std::u16string(name);
  n->attributes = attributes;
  // Timestamps come from the simulated clock. Ids count up from nextFileId and are not reused
  // until the State is reset.
  n->created = n->accessed = n->written = state().now;
  n->id = state().nextFileId++;
  return n;
}

void Insert(Node& folder, std::shared_ptr<Node> child) {
  // The alias is chosen against the folder's current children, before this child joins them; a
  // name that is already a short name gets no alias.
  child->shortName = IsShortName(child->name) ? std::u16string() : NewShortName(folder, child->name);
  auto key = [](const std::u16string& s) {
    std::u16string k;
    for (char16_t c : s) k += sim::detail::UpperCase(c);
    return k;
  };
  std::u16string k = key(child->name);
  // Children stay sorted by upper-cased name. A child goes before the first greater key, so it
  // follows entries with an equal key.
  auto at = std::find_if(folder.children.begin(), folder.children.end(),
                         [&](const std::shared_ptr<Node>& c) { return key(c->name) > k; });
  folder.children.insert(at, std::move(child));
}

void Detach(Node& folder, const Node& child) {
  // Removes by identity, not name. The node survives only if the caller holds another shared_ptr
  // to it.
  std::erase_if(folder.children, [&](const std::shared_ptr<Node>& c) { return c.get() == &child; });
}

uint32_t Resolve(const char16_t* path, Path& out, bool wildcards) {
  // Reset first, so that a failure leaves no parts from an earlier path.
  out = Path{};
  std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
  if (p.empty()) return win::kErrorPathNotFound;
  // The "\\?\" prefix selects literal resolution with no normalisation.
  if (p.size() >= 4 && p.substr(0, 4) == u"\\\\?\\")
    return ResolveLong(p.substr(4), out, wildcards);
  return ResolvePlain(p, out, wildcards);
}

uint32_t Locate(const Path& path, Place& out) {
  out = Place{};
  auto drive = state().drives.find(path.drive);
  // A missing drive gives a null folder. With no parts, the node is then null, and LocateExisting
  // reports path not found.
  std::shared_ptr<Node> folder = drive == state().drives.end() ? nullptr : drive->second.root;
  if (path.parts.empty()) {
    out.node = folder;
    return 0;
  }
  // Every part but the last must be an existing folder. Junctions are followed only on the way, so
  // the final component is located as the entry itself.
  for (size_t i = 0; i + 1 < path.parts.size(); ++i) {
    folder = folder ? folder->Child(path.parts[i]) : nullptr;
    if (folder && folder->linkTarget) folder = folder->linkTarget;  // a junction on the way is followed
    if (!folder || !folder->IsFolder()) return win::kErrorPathNotFound;
  }
  out.parent = folder;
  // A missing last component still returns 0, with a null node.
  out.node = folder ? folder->Child(path.parts.back()) : nullptr;
  return 0;
}

uint32_t LocateExisting(const char16_t* name, Place& out, Path* resolved) {
  Path local;
  Path& path = resolved ? *resolved : local;
  if (uint32_t e = Resolve(name, path)) return e;
  if (uint32_t e = Locate(path, out)) return e;
  // The root of a missing drive gives path not found; a missing final entry gives file not found.
  if (!out.node) return path.parts.empty() ? win::kErrorPathNotFound : win::kErrorFileNotFound;
  // A trailing separator after a file's name gives path not found.
  if (path.folderOnly && !out.node->IsFolder()) return win::kErrorPathNotFound;
  return 0;
}

uint32_t AccessBits(uint32_t desired) {
  constexpr uint32_t kGenericAll = 0x10000000, kReadData = 0x1, kWriteData = 0x2, kAppendData = 0x4,
                     kDeleteRight = 0x10000;
  uint32_t bits = 0;
  // Generic and specific rights map onto three bits. GENERIC_WRITE or FILE_APPEND_DATA alone gives
  // kWrite; a request for attributes only gives 0.
  if (desired & (win::kGenericRead | kGenericAll | kReadData)) bits |= kRead;
  if (desired & (win::kGenericWrite | kGenericAll | kWriteData | kAppendData)) bits |= kWrite;
  if (desired & (kGenericAll | kDeleteRight)) bits |= kDelete;
  return bits;
}

bool ShareConflict(const Node& node, uint32_t access, uint32_t share) {
  if (access == 0) return false;  // opens for attributes only are never refused
  auto clash = [&](const Opener& o) {
    // The access bits line up with FILE_SHARE_READ, WRITE and DELETE, so access & ~share & 7 finds
    // access the other side did not share. Example: an open with kRead that shares read only,
    // against a new kWrite, gives 2 & ~1 & 7 = 2, a clash.
    return o.access != 0 && ((access & ~o.share & 7) != 0 || (o.access & ~share & 7) != 0);
  };
  for (const auto& [id, f] : state().files)
    if (f.node.get() == &node && clash({f.access, f.share})) return true;
  for (const auto& o : node.elsewhere)
    if (clash(o)) return true;
  // A running image is mapped for execution: it may be read, never written.
  return node.running && clash({kRead, win::kFileShareRead | win::kFileShareDelete});
}

bool HasOpenHandles(const Node& node) {
  // Counts any handle on the node, whatever its access.
  return std::any_of(state().files.begin(), state().files.end(),
                     [&](const auto& f) { return f.second.node.get() == &node; });
}

bool TakeSpace(char16_t drive, int64_t growth) {
  auto d = state().drives.find(drive);
  // For an unknown drive only shrinking is accepted, and there is nothing to update.
  if (d == state().drives.end()) return growth <= 0;
  // Negative growth always succeeds: subtracting its unsigned wraparound adds the freed bytes
  // back.
  if (growth > 0 && uint64_t(growth) > d->second.freeToCaller) return false;
  d->second.freeToCaller -= uint64_t(growth);
  d->second.totalFree -= uint64_t(growth);
  return true;
}

uint32_t AllowLength(const Node& node, char16_t drive, uint64_t length) {
  // Contents live in memory: a file past this size counts as a full disk.
  constexpr uint64_t kLargestFile = 1ull << 30;
  // Checked before any space is taken, so an oversized file never charges the drive.
  if (length > kLargestFile) return win::kErrorDiskFull;
  // Only the difference is charged: growing from 100 to 150 takes 50, and shrinking to 40 gives
  // back 60.
  if (!TakeSpace(drive, int64_t(length) - int64_t(node.content.size()))) return win::kErrorDiskFull;
  return 0;
}

uint32_t SetLength(Node& node, char16_t drive, uint64_t length) {
  if (uint32_t e = AllowLength(node, drive, length)) return e;
  // Resize zero-fills the bytes gained.
  node.content.Resize(size_t(length));
  node.written = state().now;
  return 0;
}

uint32_t WriteAt(Node& node, char16_t drive, uint64_t at, const void* bytes, uint32_t count) {
  // Space is charged only when the write ends past the current end, before anything is copied, so
  // a full disk leaves the contents unchanged.
  if (at + count > node.content.size())
    if (uint32_t e = AllowLength(node, drive, at + count)) return e;
  node.content.Write(size_t(at), bytes, count);
  node.written = state().now;
  return 0;
}

bool Refuse(uint32_t error) {
  platform::SetLastErrorCode(error);
  return false;
}

void* RefuseHandle(uint32_t error) {
  platform::SetLastErrorCode(error);
  return platform::kInvalidHandle;
}

OpenFile* FindOpenFile(void* handle) {
  // Handles are the keys of state().files cast to pointers; an unknown handle gives null.
  auto it = state().files.find(reinterpret_cast<uintptr_t>(handle));
  return it == state().files.end() ? nullptr : &it->second;
}
}  // namespace sim::fs

namespace sim::detail {
void ResetFiles() {
  using namespace fs;
  // Streams hold file handles in the old state, so they are closed before it is replaced.
  CloseAllStreams();
  // Every drive, handle, search and counter returns to its default.
  state() = State{};
  state().now = kDefaultFileTime;
  AddDrive(u'C');
  MakeFolder(u"C:\\windows\\system32");
  MakeFile(u"C:\\windows\\system32\\cmd.exe");
  MakeFolder(u"C:\\users\\root\\Temp");
  const std::u16string& exe = machine().modules.front().path;
  MakeFile(exe);
  // The first module's image exists as a file and is marked running, so it can be read but not
  // written or renamed.
  MarkRunning(exe);
  // Set last, once the folders it names exist.
  state().currentFolder = u"C:\\windows\\system32";
}
}  // namespace sim::detail
