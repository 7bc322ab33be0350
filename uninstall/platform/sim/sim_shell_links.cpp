// Simulated shell link objects: IShellLinkW and IPersistFile over the simulated file system.
#include "platform/sim/sim_shell_links.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/shell_links.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim {
namespace {
// Interface pointers of one object: its number times the stride, plus the interface's offset.
constexpr uintptr_t kBase = 0x50000000, kStride = 16, kPersistOffset = 8;
// Every file Encode writes begins with these bytes; Decode rejects any file that does not.
constexpr std::string_view kMagic = "NVXSIMLNK";

// Created on first use and kept per machine.
ShellLinkObjects& Objects() {
  auto& objects = machine().shellLinks;
  if (!objects) objects = std::make_shared<ShellLinkObjects>();
  return *objects;
}

// A call through an interface of a released object would crash on Windows: it is a fault in
// the caller, so the simulation stops there.
ShellLinkObject& Object(void* pointer, uintptr_t offset) {
  uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  auto& live = Objects().live;
  // Decodes a pointer: object 3's link pointer is 0x50000030 and its IPersistFile pointer is
  // 0x50000038. A link pointer passed where a persist pointer is expected fails the offset test
  // and aborts. The value >= kBase test comes first so the subtraction cannot wrap.
  auto it = value >= kBase && (value - kBase) % kStride == offset ? live.find((value - kBase) / kStride)
                                                                 : live.end();
  if (it == live.end()) {
    std::fputs("sim: call through a shell link interface that is not live\n", stderr);
    std::abort();
  }
  return it->second;
}

ShellLinkObject& FromLink(platform::ShellLinkObject link) { return Object(link, 0); }
ShellLinkObject& FromPersist(platform::PersistFileObject file) { return Object(file, kPersistOffset); }

// Both interfaces share one count. At zero the object leaves `live`, and any later call through
// either pointer aborts.
uint32_t Release(void* pointer, uintptr_t offset) {
  ShellLinkObject& object = Object(pointer, offset);
  if (--object.references > 0) return object.references;
  Objects().live.erase((reinterpret_cast<uintptr_t>(pointer) - kBase) / kStride);
  return 0;
}

// Writes the magic bytes, then six UTF-16LE fields, each ending in a zero unit: target,
// description, arguments, working folder, icon, and the icon index as decimal text.
std::vector<uint8_t> Encode(const ShellLinkProperties& p) {
  std::vector<uint8_t> bytes(kMagic.begin(), kMagic.end());
  std::u16string index;
  for (char c : std::to_string(p.iconIndex)) index += char16_t(c);
  const std::u16string* fields[] = {&p.target, &p.description, &p.arguments, &p.workingFolder, &p.icon, &index};
  for (const std::u16string* field : fields) {
    for (char16_t c : *field) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
  }
  return bytes;
}

bool Decode(const std::vector<uint8_t>& bytes, ShellLinkProperties& out) {
  if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return false;
  std::vector<std::u16string> fields(1);
  // Splitting on zero units leaves one empty field after the sixth terminator, so a well-formed
  // file gives seven fields, counting the one `fields(1)` starts with. An odd trailing byte is
  // ignored.
  for (size_t i = kMagic.size(); i + 1 < bytes.size(); i += 2) {
    char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (c == 0)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (fields.size() != 7) return false;  // six terminated fields and nothing after them
  ShellLinkProperties p{fields[0], fields[1], fields[2], fields[3], fields[4], 0};
  for (char16_t c : fields[5]) p.iconIndex = p.iconIndex * 10 + (c - u'0');
  out = p;
  return true;
}

platform::HResult FromLastError() { return win::HResultFromWin32(platform::LastError()); }

// Copies text into a caller's buffer of `capacity` characters, cut to fit.
void CopyOut(const std::u16string& text, WChar* out, int capacity) {
  if (capacity <= 0) return;
  // Capacity 1 gives an empty string, and "abc" with capacity 3 gives "ab"; a capacity of zero or
  // less writes nothing.
  size_t n = text.size() < size_t(capacity) ? text.size() : size_t(capacity) - 1;
  text.copy(out, n);
  out[n] = 0;
}

uint32_t AccessOf(uint32_t mode) {
  // The low two bits of the STGM mode select access: read always, and write as well for the write
  // and read-write modes.
  uint32_t rw = mode & 3;
  return win::kGenericRead | (rw == win::kStgmWrite || rw == win::kStgmReadWrite ? win::kGenericWrite : 0);
}

uint32_t ShareOf(uint32_t mode) {
  switch (mode & 0x70) {
    case 0x10: return 0;                                                                       // exclusive
    case 0x20: return win::kFileShareRead;                                                     // deny write
    case 0x30: return win::kFileShareWrite;                                                    // deny read
    case 0x40: return win::kFileShareRead | win::kFileShareWrite | win::kFileShareDelete;  // deny none
    // Share bits of 0, or any value not listed above, allow read and write sharing.
    default: return win::kFileShareRead | win::kFileShareWrite;
  }
}
}  // namespace

// Zero if no link object was ever created on this machine.
size_t LiveShellLinks() { return machine().shellLinks ? machine().shellLinks->live.size() : 0; }
}  // namespace sim

namespace platform {
using sim::FromLink;
using sim::FromPersist;

HResult CreateShellLink(ShellLinkObject* link) {
  *link = nullptr;
  if (uint32_t e = sim::detail::Enter("CoCreateInstance")) return HResult(e);
  // COM or OLE must have been started. Object numbers only grow and are never reused, so a pointer
  // to a released object stays invalid.
  if (!sim::machine().oleStarted && !sim::machine().comStarted) return win::kCoENotInitialized;
  auto& objects = sim::Objects();
  uintptr_t number = objects.next++;
  objects.live[number].references = 1;
  *link = reinterpret_cast<void*>(sim::kBase + number * sim::kStride);
  return win::kSOk;
}

HResult QueryPersistFile(ShellLinkObject link, PersistFileObject* file) {
  *file = nullptr;
  // The pointer is checked before Enter, so a dead pointer aborts even when a failure is injected.
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("QueryInterface")) return HResult(e);
  // The persist interface adds to the object's count, so the caller releases it separately.
  ++object.references;
  *file = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(link) + sim::kPersistOffset);
  return win::kSOk;
}

uint32_t ReleaseShellLink(ShellLinkObject link) {
  sim::detail::Enter("Release");
  return sim::Release(link, 0);
}

uint32_t ReleasePersistFile(PersistFileObject file) {
  sim::detail::Enter("Release");
  return sim::Release(file, sim::kPersistOffset);
}

HResult LoadLinkFile(PersistFileObject file, const WChar* name, uint32_t mode) {
  sim::ShellLinkObject& object = FromPersist(file);
  if (uint32_t e = sim::detail::Enter("IPersistFile::Load")) return HResult(e);
  // Access and sharing come from the STGM mode, so a conflicting open handle makes Load fail with
  // that error as an HRESULT.
  void* handle = sim::fs::OpenNode(name, sim::AccessOf(mode), sim::ShareOf(mode), win::kOpenExisting, 0);
  if (handle == kInvalidHandle) return sim::FromLastError();
  std::vector<uint8_t> bytes = sim::fs::FindOpenFile(handle)->node->content.Bytes();
  sim::fs::CloseOpenFile(handle);
  // The bytes are copied and the handle closed before decoding. Decode writes the properties only
  // on success, so a bad file leaves them and currentFile unchanged.
  if (!sim::Decode(bytes, object.properties)) return win::kEFail;
  object.currentFile = name;
  return win::kSOk;
}

HResult SaveLinkFile(PersistFileObject file, const WChar* name, bool remember) {
  sim::ShellLinkObject& object = FromPersist(file);
  if (uint32_t e = sim::detail::Enter("IPersistFile::Save")) return HResult(e);
  // A null name means the current file; if there is none, the call fails with kEInvalidArg before
  // touching the disk.
  std::u16string target = name ? std::u16string(name) : object.currentFile;
  if (target.empty()) return win::kEInvalidArg;
  // Opened for write with no sharing, and the file is created or replaced.
  void* handle = sim::fs::OpenNode(target.c_str(), win::kGenericWrite, 0, win::kCreateAlways, 0);
  if (handle == kInvalidHandle) return sim::FromLastError();
  std::vector<uint8_t> bytes = sim::Encode(object.properties);
  uint32_t done = 0;
  bool written = WriteToFile(handle, bytes.data(), uint32_t(bytes.size()), &done);
  HResult result = written ? win::kSOk : sim::FromLastError();
  sim::fs::CloseOpenFile(handle);
  // The name is remembered only after a successful write, and only when `remember` is set or the
  // current file was used.
  if (written && (remember || !name)) object.currentFile = target;
  return result;
}

HResult SetLinkPath(ShellLinkObject link, const WChar* target) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::SetPath")) return HResult(e);
  object.properties.target = target;
  return win::kSOk;
}

HResult SetLinkDescription(ShellLinkObject link, const WChar* text) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::SetDescription")) return HResult(e);
  object.properties.description = text;
  return win::kSOk;
}

HResult SetLinkIconLocation(ShellLinkObject link, const WChar* path, int index) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::SetIconLocation")) return HResult(e);
  // A null path is stored as empty text.
  object.properties.icon = path ? path : u"";
  object.properties.iconIndex = index;
  return win::kSOk;
}

HResult SetLinkArguments(ShellLinkObject link, const WChar* text) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::SetArguments")) return HResult(e);
  object.properties.arguments = text;
  return win::kSOk;
}

HResult SetLinkWorkingDirectory(ShellLinkObject link, const WChar* folder) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::SetWorkingDirectory")) return HResult(e);
  object.properties.workingFolder = folder;
  return win::kSOk;
}

HResult GetLinkPath(ShellLinkObject link, WChar* out, int capacity) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::GetPath")) return HResult(e);
  sim::CopyOut(object.properties.target, out, capacity);
  // When no target is set, the buffer gets empty text and the result is kSFalse.
  return object.properties.target.empty() ? win::kSFalse : win::kSOk;
}

HResult GetLinkDescription(ShellLinkObject link, WChar* out, int capacity) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::GetDescription")) return HResult(e);
  sim::CopyOut(object.properties.description, out, capacity);
  return win::kSOk;
}

HResult GetLinkIconLocation(ShellLinkObject link, WChar* out, int capacity, int* index) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::GetIconLocation")) return HResult(e);
  sim::CopyOut(object.properties.icon, out, capacity);
  *index = object.properties.iconIndex;
  return win::kSOk;
}

HResult GetLinkArguments(ShellLinkObject link, WChar* out, int capacity) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::GetArguments")) return HResult(e);
  sim::CopyOut(object.properties.arguments, out, capacity);
  return win::kSOk;
}

HResult GetLinkWorkingDirectory(ShellLinkObject link, WChar* out, int capacity) {
  sim::ShellLinkObject& object = FromLink(link);
  if (uint32_t e = sim::detail::Enter("IShellLinkW::GetWorkingDirectory")) return HResult(e);
  sim::CopyOut(object.properties.workingFolder, out, capacity);
  return win::kSOk;
}
}  // namespace platform
