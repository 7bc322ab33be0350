// Removing what "Uninstall.lst" names, over the simulated file system: the final state for lists
// of every order and kind, and what each entry costs in file-system calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/file_ops.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"
#include "uninstaller/list_removal.h"

namespace {
// The install folder. The list, the executable and every test file live under it.
const std::u16string kFolder = u"C:\\Program Files (x86)\\Norvex";
const std::u16string kList = kFolder + u"\\Uninstall.lst";

// Joins a relative name under the install folder.
std::u16string In(std::u16string_view name) { return kFolder + u"\\" + std::u16string(name); }

// The outcome of one run: the entries removed, whether a restart must finish the job, and the
// platform calls it cost.
struct Removal {
  unsigned removed;
  bool restartNeeded;
  size_t calls;  // platform calls, the conversion of each line left out
};

// Writes the list, makes the install folder current so the relative name opens, and runs the
// removal over the stream. If the open fails, it returns all zeros after the expectation has
// already failed.
Removal RemoveWithList(const std::string& list) {
  sim::MakeFile(kList, list);
  sim::SetCurrentFolder(kFolder);
  std::FILE* stream = OpenStream(u"Uninstall.lst", u"rb");
  EXPECT_NE(stream, nullptr);
  if (!stream) return {};
  // Conversions are subtracted from both counts, so only file-system calls remain. For example, 10
  // entries with 2 conversions before and 20 with 5 after give 15 minus 8, which is 7.
  size_t before = sim::CallLog().size() - sim::CountCalls("MultiByteToWideChar");
  Removal r{};
  // The folder is passed with its trailing backslash. The executable's name is given so that a
  // line naming it is kept, and restartNeeded is filled in by reference.
  r.removed = RemoveListedEntries(stream, (kFolder + u"\\").c_str(), u"uninstall.exe", r.restartNeeded);
  r.calls = sim::CallLog().size() - sim::CountCalls("MultiByteToWideChar") - before;
  CloseStream(stream);
  return r;
}

class ListRemoval : public FreshProcess {
 protected:
  void SetUp() override {
    FreshProcess::SetUp();
    sim::MakeFile(In(u"uninstall.exe"), "MZ");
    // Marked running, like the executable in use during a real uninstall.
    sim::MarkRunning(In(u"uninstall.exe"));
  }
};
}  // namespace

// Each expected call count is written as one term per list line in order. For example, "files
// first" costs 1 and 1 for the two files and 3 for the folder.
TEST_F(ListRemoval, EveryOrderEndsTheSameInAFewCallsPerEntry) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> files, readOnly, inUse;
    std::string list;
    std::vector<const char16_t*> stay;
    unsigned removed;
    bool restartNeeded;
    size_t calls;
  } cases[] = {
      {"files first", {u"sub\\a.txt", u"sub\\b.txt"}, {}, {},
       "sub\\a.txt\r\nsub\\b.txt\r\nsub\r\n", {}, 3, false, 1 + 1 + 3},
      {"folders first", {u"sub\\a.txt", u"sub\\b.txt", u"sub\\deeper\\c.txt"}, {}, {},
       "sub\r\nsub\\deeper\r\nsub\\a.txt\r\nsub\\b.txt\r\nsub\\deeper\\c.txt\r\n", {}, 5, false,
       2 + 2 + 1 + 1 + 1 + 2},
      {"deep nesting, folders first", {u"d1\\d2\\d3\\d4\\f.txt"}, {}, {},
       "d1\r\nd1\\d2\r\nd1\\d2\\d3\r\nd1\\d2\\d3\\d4\r\nd1\\d2\\d3\\d4\\f.txt\r\n", {}, 5, false,
       4 * 2 + 1 + 4},
      {"a folder that keeps an unlisted file", {u"sub\\a.txt", u"sub\\mine.txt"}, {}, {},
       "sub\r\nsub\\a.txt\r\n", {u"sub", u"sub\\mine.txt"}, 1, false, 2 + 1 + 1},
      {"a missing entry", {u"a.txt"}, {}, {}, "gone.txt\r\nsub\\gone\r\na.txt\r\n", {}, 1, false,
       2 + 2 + 1},
      {"a read-only file", {}, {u"ro.txt"}, {}, "ro.txt\r\n", {}, 1, false, 4},
      {"a file in use", {u"a.txt"}, {}, {u"app.dll"}, "app.dll\r\na.txt\r\n",
       {u"app.dll.0.tmp"}, 1, true, 2 + 4 + 2 + 3 + 1},
      {"the executable and the list named", {u"a.txt"}, {}, {},
       "uninstall.exe\r\nUninstall.lst\r\na.txt\r\n", {u"uninstall.exe", u"Uninstall.lst"}, 1, false,
       1 + 2 + 1},
  };
  // Calling SetUp again gives each case a running uninstall.exe before its own files are made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char16_t* f : c.files) sim::MakeFile(In(f));
    for (const char16_t* f : c.readOnly) sim::MakeFile(In(f), {}, win::kFileAttributeReadonly);
    for (const char16_t* f : c.inUse) {
      sim::MakeFile(In(f));
      sim::MarkRunning(In(f));
    }
    const Removal r = RemoveWithList(c.list);
    EXPECT_EQ(r.removed, c.removed);
    EXPECT_EQ(r.restartNeeded, c.restartNeeded);
    EXPECT_EQ(r.calls, c.calls);

    // Collects what remains in the folder and one level into "sub" and "d1". The executable and
    // the list are always expected to stay.
    std::vector<std::u16string> left;
    for (const std::u16string& name : sim::FolderNames(kFolder)) left.push_back(name);
    for (const char16_t* name : {u"sub", u"d1"})
      for (const std::u16string& inner : sim::FolderNames(In(name))) left.push_back(std::u16string(name) + u"\\" + inner);
    std::vector<std::u16string> expected{u"uninstall.exe", u"Uninstall.lst"};
    for (const char16_t* s : c.stay)
      if (std::u16string_view(s) != u"uninstall.exe" && std::u16string_view(s) != u"Uninstall.lst") expected.push_back(s);
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);

    // Each in-use file is expected to be renamed to "<name>.0.tmp", with a restart move scheduled
    // that has an empty target.
    std::vector<sim::RestartMove> scheduled;
    for (const char16_t* f : c.inUse) scheduled.push_back({In(f) + u".0.tmp", u""});
    EXPECT_EQ(sim::PendingRestartMoves(), scheduled);
  }
}

// However many folders come before their files, each entry costs the same.
TEST_F(ListRemoval, CallsGrowWithTheListAndNotFaster) {
  // Lists each folder and its subfolder before any file, the order that makes folder removal fail
  // until the files are gone.
  auto callsFor = [&](int folders) {
    SetUp();
    std::string list;
    for (int i = 0; i < folders; ++i) list += "d" + std::to_string(i) + "\r\nd" + std::to_string(i) + "\\x\r\n";
    for (int i = 0; i < folders; ++i) list += "d" + std::to_string(i) + "\\x\\f.txt\r\n";
    for (int i = 0; i < folders; ++i) {
      const std::string file = "d" + std::to_string(i) + "\\x\\f.txt";
      sim::MakeFile(In(std::u16string(file.begin(), file.end())));
    }
    const Removal r = RemoveWithList(list);
    EXPECT_EQ(r.removed, unsigned(3 * folders));
    EXPECT_EQ(sim::FolderNames(kFolder).size(), 2u);
    return r.calls;
  };
  // Ten times the folders must cost exactly ten times the calls. If each group costs k calls, that
  // is 100k against 10·k, so folders listed early must not trigger repeated retries.
  EXPECT_EQ(callsFor(100), 10 * callsFor(10));
}
