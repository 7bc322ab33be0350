// Simulated C streams by wide name. A stream holds a file handle of the model (so sharing and
// deletion behave as with _wfsopen's deny-none open) and works on a private temporary copy of the
// contents, which a stream that writes puts back when it is closed. Append mode positions at the
// end once; it does not force later writes there.
#include <cerrno>

#include "platform/files.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/win_constants.h"

namespace sim::fs {
void CloseAllStreams() {
  for (auto& [file, stream] : state().streams) std::fclose(file);
  state().streams.clear();
}
}  // namespace sim::fs

namespace platform {
using namespace sim::fs;

std::FILE* OpenCStream(const WChar* name, const WChar* mode) {
  if (sim::detail::Fails("_wfsopen")) return nullptr;
  std::u16string_view m = mode ? std::u16string_view(mode) : std::u16string_view();
  bool plus = m.find(u'+') != std::u16string_view::npos;
  uint32_t access = 0, disposition = 0;
  switch (m.empty() ? u'\0' : m[0]) {
    case u'r':
      access = win::kGenericRead | (plus ? win::kGenericWrite : 0);
      disposition = win::kOpenExisting;
      break;
    case u'w':
      access = win::kGenericWrite | (plus ? win::kGenericRead : 0);
      disposition = win::kCreateAlways;
      break;
    case u'a':
      access = win::kGenericWrite | (plus ? win::kGenericRead : 0);
      disposition = win::kOpenAlways;
      break;
    default: errno = EINVAL; return nullptr;
  }
  void* handle = OpenNode(name, access, win::kFileShareRead | win::kFileShareWrite, disposition, 0);
  if (handle == kInvalidHandle) {
    errno = ENOENT;
    return nullptr;
  }
  std::FILE* copy = std::tmpfile();
  const std::vector<uint8_t> content = FindOpenFile(handle)->node->content.Bytes();
  if (!copy || (!content.empty() &&
                std::fwrite(content.data(), 1, content.size(), copy) != content.size())) {
    if (copy) std::fclose(copy);
    CloseOpenFile(handle);
    errno = EIO;
    return nullptr;
  }
  if (m[0] != u'a') std::rewind(copy);
  state().streams[copy] = {handle, (access & win::kGenericWrite) != 0};
  return copy;
}

int CloseCStream(std::FILE* stream) {
  sim::detail::Enter("fclose");
  auto it = state().streams.find(stream);
  if (it == state().streams.end()) return std::fclose(stream);
  Stream s = it->second;
  state().streams.erase(it);
  bool kept = true;
  if (s.writes) {
    OpenFile* f = FindOpenFile(s.handle);
    std::vector<uint8_t> bytes;
    kept = std::fflush(stream) == 0 && std::fseek(stream, 0, SEEK_END) == 0;
    long size = kept ? std::ftell(stream) : -1;
    if (size >= 0) {
      bytes.resize(size_t(size));
      std::rewind(stream);
      kept = std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    }
    if (f && kept && AllowLength(*f->node, f->drive, bytes.size()) == 0) {
      f->node->content.Assign(bytes.data(), bytes.size());
      f->node->written = state().now;
    } else {
      kept = false;
    }
  }
  CloseOpenFile(s.handle);
  int result = std::fclose(stream);
  return kept ? result : EOF;
}
}  // namespace platform
