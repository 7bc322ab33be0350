// The simulated temporary folder and short (8.3) path names.
#include "platform/path_queries.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"

namespace {
using namespace sim::fs;

// The answer convention of both calls: the length when text fits with its terminator, else the
// size needed.
uint32_t Answer(const std::u16string& text, WChar* dest, uint32_t capacity) {
  uint32_t length = uint32_t(text.size());
  if (capacity <= length) return length + 1;
  text.copy(dest, length);
  dest[length] = 0;
  return length;
}

std::shared_ptr<Node> Existing(std::u16string_view path) {
  std::u16string text(path);
  Place place;
  return LocateExisting(text.c_str(), place) == 0 ? place.node : nullptr;
}
}  // namespace

namespace platform {
uint32_t TempFolderPath(uint32_t capacity, WChar* dest) {
  if (sim::detail::Fails("GetTempPathW")) return 0;
  return Answer(sim::machine().tempFolder, dest, capacity);
}

// Paths come back absolute; the API would leave a relative one relative.
uint32_t ShortPathName(const WChar* path, WChar* dest, uint32_t capacity) {
  if (sim::detail::Fails("GetShortPathNameW")) return 0;
  if (!path) return Refuse(win::kErrorInvalidParameter);
  Path resolved;
  Place place;
  if (uint32_t e = LocateExisting(path, place, &resolved)) return Refuse(e);
  std::u16string text{resolved.drive, u':'};
  std::shared_ptr<Node> folder = state().drives.at(resolved.drive).root;
  for (const auto& part : resolved.parts) {
    folder = folder->Child(part);
    text += u"\\" + (folder->shortName.empty() ? part : folder->shortName);
  }
  if (resolved.parts.empty() || resolved.folderOnly) text += u'\\';
  if (std::u16string_view(path).substr(0, 4) == u"\\\\?\\") text = u"\\\\?\\" + text;
  return Answer(text, dest, capacity);
}
}  // namespace platform

namespace sim {
std::u16string ShortNameOf(std::u16string_view path) {
  auto node = Existing(path);
  return node ? node->shortName : std::u16string();
}

void SetShortName(std::u16string_view path, std::u16string_view alias) {
  if (auto node = Existing(path)) node->shortName = std::u16string(alias);
}
}  // namespace sim
