// The processing of "Uninstall.lst": the input is the list, read against an installation folder
// with files, folders, a read-only file, files in use and the running executable, beside other
// programs' files that the list may try to reach. Nothing outside the installation folder may be
// changed, renamed or scheduled for the restart; the passes end; every listed file that could go
// is gone.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_ops.h"
#include "common/strings.h"
#include "fuzz_support.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "uninstaller/list_removal.h"

namespace {
const std::u16string kFolder = u"C:\\Program Files (x86)\\Norvex";
const std::u16string kList = kFolder + u"\\Uninstall.lst";
constexpr size_t kLineBytes = 2047;  // a longer line is read as several entries

// Files the list may name and that must go when it does, relative to the installation folder.
constexpr const char* kRemovable[] = {"Norvex.exe", "nvxext.dll", "Formats\\7z.fmt", "Formats\\zip.fmt",
                                      "Lang\\de.txt", "Lang\\deep\\more\\x.dat", "readme.txt", "ro.txt",
                                      "app.dll.0.tmp", "a b.txt"};

void PlantMachine() {
  for (const char* name : kRemovable) sim::MakeFile(kFolder + u"\\" + std::u16string(name, name + std::strlen(name)), "x");
  sim::SetPathAttributes(kFolder + u"\\ro.txt", win::kFileAttributeReadonly | win::kFileAttributeHidden);
  sim::MakeFolder(kFolder + u"\\Empty");
  // In use: a loaded library may be renamed but not deleted, a file held without sharing neither.
  sim::MakeFile(kFolder + u"\\app.dll", "in use");
  sim::MarkRunning(kFolder + u"\\app.dll");
  sim::MakeFile(kFolder + u"\\locked.dll", "locked");
  sim::OpenElsewhere(kFolder + u"\\locked.dll", win::kGenericRead, 0);
  sim::MakeFile(kFolder + u"\\uninstall.exe", "MZ");
  sim::MarkRunning(kFolder + u"\\uninstall.exe");
  // Other programs' files: beside the folder, in a folder whose name begins with the same
  // letters, at the root, on another drive, and the system's own.
  sim::MakeFile(u"C:\\Program Files (x86)\\Norvex.exe", "other");
  sim::MakeFile(u"C:\\Program Files (x86)\\Norvex2\\readme.txt", "other");
  sim::MakeFile(u"C:\\Program Files (x86)\\Other\\app.dll", "other");
  sim::MakeFile(u"C:\\readme.txt", "other");
  sim::MakeFolder(u"C:\\Empty");
  sim::AddDrive(u'D');
  sim::MakeFile(u"D:\\readme.txt", "other");
  sim::MakeFile(u"D:\\Program Files (x86)\\Norvex\\readme.txt", "other");
}

// The entries as the list gives them: pieces of at most 2047 bytes up to and with a line feed,
// each cut at a NUL and cleared of trailing CR, LF, blanks and tabs; empty ones left out.
std::vector<std::string> ModelEntries(std::string_view list) {
  std::vector<std::string> entries;
  for (size_t at = 0; at < list.size();) {
    size_t end = at;
    while (end < list.size() && end - at < kLineBytes && (end == at || list[end - 1] != '\n')) ++end;
    std::string entry(list.substr(at, end - at));
    entry.resize(std::min(entry.size(), entry.find('\0')));
    while (!entry.empty() && std::strchr("\r\n \t", entry.back())) entry.pop_back();
    if (!entry.empty()) entries.push_back(entry);
    at = end;
  }
  return entries;
}

bool SameNoCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

bool Inside(const std::u16string& path) {
  return path.size() > kFolder.size() && path[kFolder.size()] == u'\\' &&
         CompareNoCase(path.substr(0, kFolder.size()).c_str(), kFolder.c_str()) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    PlantMachine();
    sim::MakeFile(kList, Bytes(data, size));
    const sim::FileSnapshot before = sim::SnapshotFiles();
    sim::SetCurrentFolder(kFolder);

    std::FILE* list = OpenStream(u"Uninstall.lst", u"rb");
    FUZZ_CHECK(list != nullptr);
    bool restartNeeded = false;
    const unsigned removed = RemoveListedEntries(list, (kFolder + u"\\").c_str(), u"uninstall.exe", restartNeeded);
    CloseStream(list);

    FUZZ_CHECK(sim::OpenFileHandles() == 0 && sim::OpenStreams() == 0);
    const std::string outside = sim::DiffFiles(before, sim::SnapshotFiles(), {kFolder});
    if (!outside.empty()) FuzzFailure(__FILE__, __LINE__, ("a file outside was touched:\n" + outside).c_str());
    for (const sim::RestartMove& move : sim::PendingRestartMoves()) FUZZ_CHECK(Inside(move.from) && move.to.empty());
    // Nothing is removed twice, and only so much is there to remove.
    FUZZ_CHECK(removed <= before.lines.size());
    FUZZ_CHECK(restartNeeded == !sim::PendingRestartMoves().empty());
    FUZZ_CHECK(sim::PathExists(kFolder + u"\\uninstall.exe") && sim::PathExists(kList));

    const std::vector<std::string> entries = ModelEntries(Bytes(data, size));
    for (const char* name : kRemovable) {
      const bool listed =
          std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return SameNoCase(e, name); });
      // A file in use renamed after the listed file had gone may take its name: it goes at the restart.
      const std::u16string path = kFolder + u"\\" + std::u16string(name, name + std::strlen(name));
      const auto moves = sim::PendingRestartMoves();
      const bool scheduled = std::any_of(moves.begin(), moves.end(), [&](const sim::RestartMove& m) {
        return CompareNoCase(m.from.c_str(), path.c_str()) == 0;
      });
      if (listed) FUZZ_CHECK(!sim::PathExists(path) || scheduled);
    }
  });
  return 0;
}
