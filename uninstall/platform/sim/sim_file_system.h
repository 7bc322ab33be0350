#pragma once
// The simulated file system's model, shared by the simulated calls (not for tests: they use
// sim_files.h).
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/sim/sim_file_bytes.h"

namespace sim::fs {
// No component of a path can be longer.
constexpr size_t kMaxNameLength = 255;

// Data access of an open, reduced to what share modes compare (the FILE_SHARE_* bit positions).
enum Access : uint32_t { kRead = 1, kWrite = 2, kDelete = 4 };

struct Opener {
  uint32_t access = 0, share = 0;
};

struct Node {
  std::u16string name;
  std::u16string shortName;  // the 8.3 alias; empty when the name is a short name itself
  uint32_t attributes = 0;  // as stored; FILE_ATTRIBUTE_DIRECTORY marks a folder
  FileBytes content;
  uint64_t created = 0, accessed = 0, written = 0;
  uint32_t fileType = 1;                        // FILE_TYPE_DISK
  bool running = false;                         // the image of a running program
  std::vector<Opener> elsewhere;                // opens held by other processes
  std::vector<std::shared_ptr<Node>> children;  // kept in search order
  uint64_t id = 0;                              // the file id, unique on the machine
  // A junction made with MakeJunction: paths through it lead to this folder, while the entry
  // itself, opened or listed through a handle, stays an empty folder.
  std::shared_ptr<Node> linkTarget;

  bool IsFolder() const;
  std::shared_ptr<Node> Child(std::u16string_view name) const;
  // GetFileAttributesW's answer: folders carry the directory bit, files without bits are normal.
  uint32_t ReportedAttributes() const;
};

struct Drive {
  std::shared_ptr<Node> root;
  uint64_t freeToCaller = 0, total = 0, totalFree = 0;
};

struct OpenFile {
  std::shared_ptr<Node> node;
  char16_t drive = 0;
  uint32_t access = 0, share = 0;
  uint64_t position = 0;
  uint32_t rights = 0;         // the access asked for, as given
  size_t listed = 0;           // entries of a folder handed out through the handle
  bool deleteOnClose = false;  // marked through the handle
};

struct Search {
  std::vector<platform::FoundFile> entries;
  size_t next = 0;
};

struct Stream {
  void* handle = nullptr;  // the file handle the stream holds
  bool writes = false;
};

struct State {
  std::map<char16_t, Drive> drives;  // by upper-case letter
  std::u16string currentFolder;
  uint32_t plainPathLimit = 0;
  uint64_t now = 0;
  uintptr_t nextHandle = 0x100;
  uint64_t nextFileId = 0x10;
  std::map<uintptr_t, OpenFile> files;
  std::map<uintptr_t, Search> searches;
  std::map<std::FILE*, Stream> streams;
};
State& state();

// A path as the API sees it: a drive and the components below its root.
struct Path {
  char16_t drive = 0;
  std::vector<std::u16string> parts;
  bool folderOnly = false;  // written with a trailing separator
};

// Resolves a path as Windows does before touching the disk; 0 or the Win32 error.
// Wildcards are accepted in the last component when asked (search masks).
uint32_t Resolve(const char16_t* path, Path& out, bool wildcards = false);

// Where a path leads: the folder that holds its last component (null for the root of a missing
// drive) and the entry itself (null when missing). 0, or ERROR_PATH_NOT_FOUND when a folder on
// the way is missing or is a file.
struct Place {
  std::shared_ptr<Node> parent, node;
};
uint32_t Locate(const Path& path, Place& out);
// Resolve and Locate, then require the entry: 0, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
// (or the error of resolving). The resolved path goes to *resolved when asked for.
uint32_t LocateExisting(const char16_t* path, Place& out, Path* resolved = nullptr);

bool SameName(std::u16string_view a, std::u16string_view b);
std::shared_ptr<Node> NewNode(std::u16string_view name, uint32_t attributes);
// Keeps search order, and gives a child whose name is not a short name an 8.3 alias, as Windows
// does on a volume that makes them: "LONGNA~1.TXT", the first number free in the folder.
void Insert(Node& folder, std::shared_ptr<Node> child);
void Detach(Node& folder, const Node& child);

// The opens that share modes are checked against: this process's handles and other processes'.
bool ShareConflict(const Node& node, uint32_t access, uint32_t share);
uint32_t AccessBits(uint32_t desiredAccess);
bool HasOpenHandles(const Node& node);
// Takes a file's growth (negative: what it gave back) off its drive's free space; false, with
// nothing changed, when the drive has not that much room.
bool TakeSpace(char16_t drive, int64_t growth);
// Takes the room for a file's new length off its drive, leaving the contents to the caller;
// ERROR_DISK_FULL or 0.
uint32_t AllowLength(const Node& node, char16_t drive, uint64_t length);
// Changes a file's length, zero-filling what it gains; ERROR_DISK_FULL or 0.
uint32_t SetLength(Node& node, char16_t drive, uint64_t length);
// Writes at `at`, growing the file as it needs; ERROR_DISK_FULL, with nothing written, or 0.
uint32_t WriteAt(Node& node, char16_t drive, uint64_t at, const void* bytes, uint32_t count);

// Opens a file as CreateFileW does; a handle or kInvalidHandle with the last error set.
void* OpenNode(const char16_t* name, uint32_t access, uint32_t share, uint32_t disposition,
               uint32_t flags);
OpenFile* FindOpenFile(void* handle);
bool CloseOpenFile(void* handle);
// After the last handle of an entry marked for deletion is closed: removes it.
void CloseMarked(const std::shared_ptr<Node>& node);

void CloseAllStreams();

// Sets the last error and gives the failure value.
bool Refuse(uint32_t error);
void* RefuseHandle(uint32_t error);
}  // namespace sim::fs
