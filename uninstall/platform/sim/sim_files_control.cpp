// The test-side helpers of the simulated file system: they change the model directly and record
// no platform call.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/utf8_text.h"
#include "platform/win_constants.h"

namespace sim {
namespace {
using fs::Node;

// Helpers reach any path: the length limit of plain calls is the API's, not theirs.
struct NoPlainPathLimit {
  // The limit is saved at construction and restored by the destructor, so early returns in a
  // helper also put it back.
  uint32_t saved = fs::state().plainPathLimit;
  NoPlainPathLimit() { fs::state().plainPathLimit = 0; }
  ~NoPlainPathLimit() { fs::state().plainPathLimit = saved; }
};

std::shared_ptr<Node> Existing(std::u16string_view path) {
  NoPlainPathLimit unlimited;
  std::u16string text(path);
  fs::Place place;
  // The view is copied into a string because LocateExisting takes a terminated C string.
  return fs::LocateExisting(text.c_str(), place) == 0 ? place.node : nullptr;
}

// The entry at path; a helper given a missing path is a mistake in the test, so it stops there.
Node& Need(std::u16string_view path) {
  auto node = Existing(path);
  if (!node) {
    std::fputs("sim: no such file or folder for a test helper\n", stderr);
    std::abort();
  }
  return *node;
}

// Makes the folders of a resolved path down to, but not including, its last `keep` components.
std::shared_ptr<Node> MakeFolders(const fs::Path& path, size_t keep) {
  auto drive = fs::state().drives.find(path.drive);
  if (drive == fs::state().drives.end()) return nullptr;
  std::shared_ptr<Node> folder = drive->second.root;
  // Writing i + keep avoids unsigned wrap-around. Parts {a, b, c} with keep 1 make a and b and
  // return b; with keep larger than the count, nothing is made and the root is returned.
  for (size_t i = 0; i + keep < path.parts.size(); ++i) {
    auto next = folder->Child(path.parts[i]);
    if (!next) {
      next = fs::NewNode(path.parts[i], win::kFileAttributeDirectory);
      fs::Insert(*folder, next);
    }
    if (!next->IsFolder()) return nullptr;
    folder = next;
  }
  return folder;
}

bool Resolve(std::u16string_view path, fs::Path& out) {
  NoPlainPathLimit unlimited;
  std::u16string text(path);
  return fs::Resolve(text.c_str(), out) == 0;
}
}  // namespace

void AddDrive(char16_t letter, uint64_t freeBytes, uint64_t totalBytes) {
  fs::Drive d;
  d.root = fs::NewNode(u"", win::kFileAttributeDirectory);
  d.freeToCaller = d.totalFree = freeBytes;
  d.total = totalBytes;
  // Letters from 'a' up are upper-cased by subtracting 32, so u'd' becomes drive D. Adding an
  // existing letter replaces its whole tree with an empty root.
  fs::state().drives[char16_t(letter >= u'a' ? letter - 32 : letter)] = d;
}

void RemoveDrive(char16_t letter) {
  fs::state().drives.erase(char16_t(letter >= u'a' ? letter - 32 : letter));
}

void SetDiskSpace(char16_t letter, uint64_t freeToCaller, uint64_t total, uint64_t totalFree) {
  auto& d = fs::state().drives.at(char16_t(letter >= u'a' ? letter - 32 : letter));
  d.freeToCaller = freeToCaller;
  d.total = total;
  d.totalFree = totalFree;
}

void SetPlainPathLimit(uint32_t characters) { fs::state().plainPathLimit = characters; }
void SetFileTimeNow(uint64_t fileTime) { fs::state().now = fileTime; }
void SetCurrentFolder(std::u16string_view path) {
  fs::state().currentFolder = std::u16string(path);
}
std::u16string CurrentFolder() { return fs::state().currentFolder; }

bool MakeFolder(std::u16string_view path, uint32_t attributes) {
  fs::Path p;
  if (!Resolve(path, p)) return false;
  auto folder = MakeFolders(p, 0);
  // Zero attributes leave the folder's attributes as they were. Otherwise they are replaced, and
  // the directory bit is always kept.
  if (folder && attributes) folder->attributes = attributes | win::kFileAttributeDirectory;
  return folder != nullptr;
}

bool MakeFile(std::u16string_view path, std::string_view content, uint32_t attributes) {
  fs::Path p;
  if (!Resolve(path, p) || p.parts.empty()) return false;
  auto folder = MakeFolders(p, 1);
  if (!folder) return false;
  auto node = folder->Child(p.parts.back());
  // A folder of that name blocks the file. An existing file is overwritten, and its attributes are
  // replaced by the given ones, or by archive when zero.
  if (node && node->IsFolder()) return false;
  if (!node) {
    node = fs::NewNode(p.parts.back(), 0);
    fs::Insert(*folder, node);
  }
  node->attributes = attributes ? attributes : win::kFileAttributeArchive;
  node->content.Assign(content.data(), content.size());
  node->written = fs::state().now;
  return true;
}

bool RemovePath(std::u16string_view path) {
  NoPlainPathLimit unlimited;
  std::u16string text(path);
  fs::Place place;
  // A drive root has no parent and is never removed. A folder goes with everything it holds in a
  // single detach.
  if (fs::LocateExisting(text.c_str(), place) != 0 || !place.parent) return false;
  fs::Detach(*place.parent, *place.node);
  return true;
}

bool PathExists(std::u16string_view path) { return Existing(path) != nullptr; }

uint32_t PathAttributes(std::u16string_view path) {
  auto node = Existing(path);
  return node ? node->ReportedAttributes() : win::kInvalidFileAttributes;
}

void SetPathAttributes(std::u16string_view path, uint32_t attributes) {
  Node& node = Need(path);
  // Unlike ChangeAttributes, only the directory bit is kept from the node. Reparse and NORMAL bits
  // are taken as given.
  node.attributes = (attributes & ~win::kFileAttributeDirectory) |
                    (node.attributes & win::kFileAttributeDirectory);
}

bool MakeJunction(std::u16string_view path, std::u16string_view target) {
  auto node = Existing(path);
  auto to = Existing(target);
  // Both paths must be folders, and the future junction must be empty.
  if (!node || !to || !node->IsFolder() || !to->IsFolder() || !node->children.empty()) return false;
  node->attributes |= win::kFileAttributeReparsePoint;
  node->linkTarget = to;
  return true;
}

std::optional<std::string> FileContent(std::u16string_view path) {
  auto node = Existing(path);
  if (!node || node->IsFolder()) return std::nullopt;
  return node->content.Text();
}

std::vector<std::u16string> FolderNames(std::u16string_view path) {
  std::vector<std::u16string> names;
  auto node = Existing(path);
  if (node)
    for (const auto& c : node->children) names.push_back(c->name);
  return names;
}

std::optional<std::u16string> SpeltName(std::u16string_view path) {
  auto node = Existing(path);
  if (!node) return std::nullopt;
  return node->name;
}

void OpenElsewhere(std::u16string_view path, uint32_t access, uint32_t share) {
  // Sharing is masked to three bits as HandleFor does. Each call adds one more holder, and
  // CloseElsewhere drops them all at once.
  Need(path).elsewhere.push_back({fs::AccessBits(access), share & 7});
}

void CloseElsewhere(std::u16string_view path) { Need(path).elsewhere.clear(); }
void MarkRunning(std::u16string_view path, bool running) { Need(path).running = running; }
void SetFileType(std::u16string_view path, uint32_t type) { Need(path).fileType = type; }

namespace {
// FNV-1a: enough to tell contents apart in a diff.
uint64_t Digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
  return h;
}

// Depth first, with each folder's line before the lines of its contents. A folder line ends in
// "|attributes"; a file line adds "|length|digest".
void ListFiles(const Node& folder, const std::string& path, std::vector<std::string>& lines) {
  for (const auto& child : folder.children) {
    std::string line = path + "\\" + Utf8(child->name);
    char facts[64];
    if (child->IsFolder())
      std::snprintf(facts, sizeof facts, "|%08X", unsigned(child->attributes));
    else
      std::snprintf(facts, sizeof facts, "|%08X|%zu|%016llX", unsigned(child->attributes), child->content.size(),
                    static_cast<unsigned long long>(Digest(child->content.Bytes())));
    lines.push_back(line + facts);
    if (child->IsFolder()) ListFiles(*child, line, lines);
  }
}

// The path part of a snapshot line lies at or below `folder` (compared without case).
bool Below(const std::string& line, const std::string& folder) {
  // The character after the prefix must be '\' or '|'. So "C:\dir" covers the folder's own line
  // and everything below it, but not "C:\dir2".
  if (line.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(folder[i])))
      return false;
  return line[folder.size()] == '\\' || line[folder.size()] == '|';
}
}  // namespace

FileSnapshot SnapshotFiles() {
  FileSnapshot snapshot;
  for (const auto& [letter, drive] : fs::state().drives) {
    const std::string root = Utf8(std::u16string(1, letter)) + ":";
    // Each drive's first line is its bare letter and colon, followed by its tree.
    snapshot.lines.push_back(root);
    ListFiles(*drive.root, root, snapshot.lines);
  }
  return snapshot;
}

std::string DiffFiles(const FileSnapshot& before, const FileSnapshot& after, const std::vector<std::u16string>& ignored) {
  std::vector<std::string> folders;
  for (const auto& folder : ignored) folders.push_back(Utf8(folder));
  auto kept = [&](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return Below(line, f); }))
        out.push_back(line);
    // Both sides are sorted so set_difference can compare them. The output is therefore in sorted
    // order, not search order, and a repeated line counts once per repetition.
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> a = kept(before.lines), b = kept(after.lines);
  std::string out;
  std::vector<std::string> only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
  for (const auto& line : only) out += "- " + line + "\n";
  only.clear();
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only));
  for (const auto& line : only) out += "+ " + line + "\n";
  return out;
}

size_t OpenFileHandles() {
  size_t held = 0;
  // File handles owned by C streams are subtracted, leaving only those the code opened itself.
  for (const auto& s : fs::state().streams) held += s.second.handle != nullptr;
  return fs::state().files.size() - held;
}
size_t OpenSearchHandles() { return fs::state().searches.size(); }
size_t OpenStreams() { return fs::state().streams.size(); }
}  // namespace sim
