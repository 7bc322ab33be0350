// The run log of the real uninstall.exe (/log=<file>) held against the snapshots of the
// full-cycle test: what the log of a setup, and then of an uninstall, says each run changed is,
// one for one, what the snapshots taken around it show; and a log that cannot be written leaves
// the run and its status as they are.
#include <gtest/gtest.h>

#include <ole2.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wine/cycle/demo_system.h"
#include "wine/cycle/system_snapshot.h"
#include "wine/process_driver.h"

namespace {
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = wchar_t(towlower(c));
  return s;
}

std::vector<std::wstring> ReadLines(const std::wstring& file) {
  std::vector<std::wstring> lines;
  std::string text = ReadBytes(file);
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
  size_t start = 0;
  for (size_t end; (end = wide.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(wide.substr(start, end - start));
  return lines;
}

// The lines of the last run in a log.
std::vector<std::wstring> LastRun(const std::vector<std::wstring>& lines) {
  auto start = std::find_if(lines.rbegin(), lines.rend(), [](const std::wstring& l) { return l.rfind(L"== run: ", 0) == 0; });
  return start == lines.rend() ? std::vector<std::wstring>{} : std::vector<std::wstring>(start.base() - 1, lines.end());
}

// Where a snapshot shows what a log line names: the registry scope and path for a key as the
// tool wrote it in a view, or a file's scope by where it lies.
struct Place {
  std::wstring scope, path;
};

std::vector<Place> RegistryPlaces(const std::wstring& key, bool view64) {
  auto below = [&](const wchar_t* prefix, std::wstring& rest) {
    size_t n = wcslen(prefix);
    if (_wcsnicmp(key.c_str(), prefix, n) != 0) return false;
    rest = key.substr(n);
    return true;
  };
  std::wstring rest;
  std::vector<Place> places;
  // A key both views share shows in the 32-bit scopes, which the comparison keeps.
  if (below(L"HKCR\\", rest)) {
    places.push_back({kScopeClasses, rest});
    places.push_back({kScopeMachine64, L"Classes\\" + rest});
  } else if (below(L"HKLM\\Software\\", rest)) {
    places.push_back({view64 ? kScopeMachine64 : kScopeMachine32, rest});
    places.push_back({view64 ? kScopeMachine32 : kScopeMachine64, rest});
  } else if (below(L"HKCU\\Software\\", rest)) {
    places.push_back({kScopeUser, rest});
  }
  return places;
}

// What a run's log says it changed, netted per entry as the snapshots see it: the first line of
// an entry says whether it was there before, the last what it holds after.
struct Told {
  SnapshotEntry::Kind kind;
  std::vector<Place> places;
  std::wstring name;
  bool before = false, after = false;
  std::wstring first, last;  // a value's data before and after
  std::wstring line;         // the last line, for messages
};

struct LogReading {
  std::map<std::wstring, Told> told;
  std::vector<std::wstring> selfRemoval, failures, unknown;
};

void Tell(LogReading& r, SnapshotEntry::Kind kind, std::vector<Place> places, const std::wstring& name, bool before,
          bool after, const std::wstring& oldData, const std::wstring& newData, const std::wstring& line) {
  std::wstring id = std::wstring(1, wchar_t(kind)) + L"|" + Lower(places.empty() ? L"" : places[0].path) + L"|" +
                    Lower(places.empty() ? L"" : places[0].scope) + L"|" + name;
  auto found = r.told.find(id);
  if (found == r.told.end()) {
    r.told[id] = {kind, places, name, before, after, oldData, newData, line};
    return;
  }
  found->second.after = after;
  found->second.last = newData;
  found->second.line = line;
}

LogReading Read(const std::vector<std::wstring>& lines, const std::wstring& installation) {
  LogReading r;
  for (const std::wstring& line : lines) {
    size_t colon = line.find(L": ");
    std::wstring head = line.substr(0, colon), rest = colon == std::wstring::npos ? L"" : line.substr(colon + 2);
    bool view64 = head.find(L"(64-bit view)") != std::wstring::npos;
    std::wstring kind = head.substr(0, head.find(L" ("));
    auto fileAt = [&](const std::wstring& path) {
      bool inside = _wcsnicmp(path.c_str(), installation.c_str(), installation.size()) == 0;
      return std::vector<Place>{{inside ? kScopeInstallation : kScopeShortcuts, path}};
    };
    if (kind == L"key made" || kind == L"key deleted") {
      Tell(r, SnapshotEntry::Key, RegistryPlaces(rest, view64), L"", kind == L"key deleted", kind == L"key made", L"", L"",
           line);
    } else if (kind == L"value made" || kind == L"value changed" || kind == L"value deleted") {
      size_t a = rest.find(L" | "), b = rest.find(L" | ", a + 3);
      std::wstring key = rest.substr(0, a), name = rest.substr(a + 3, b - a - 3), data = rest.substr(b + 3);
      if (name == L"(default)") name.clear();
      std::wstring oldData = kind == L"value made" ? L"" : data, newData = kind == L"value deleted" ? L"" : data;
      if (kind == L"value changed") {
        size_t arrow = data.find(L" -> ");
        oldData = data.substr(0, arrow);
        newData = data.substr(arrow + 4);
      }
      Tell(r, SnapshotEntry::Value, RegistryPlaces(key, view64), name, kind != L"value made", kind != L"value deleted",
           oldData, newData, line);
    } else if (kind == L"file made" || kind == L"folder made" || kind == L"shortcut made") {
      Tell(r, SnapshotEntry::File, fileAt(rest), L"", false, true, L"", L"", line);
    } else if (kind == L"file deleted" || kind == L"folder deleted") {
      Tell(r, SnapshotEntry::File, fileAt(rest), L"", true, false, L"", L"", line);
    } else if (kind == L"file renamed") {
      size_t arrow = rest.find(L" -> ");
      std::wstring from = rest.substr(0, arrow);
      std::wstring to = from.substr(0, from.find_last_of(L'\\') + 1) + rest.substr(arrow + 4);
      Tell(r, SnapshotEntry::File, fileAt(from), L"", true, false, L"", L"", line);
      Tell(r, SnapshotEntry::File, fileAt(to), L"", false, true, L"", L"", line);
    } else if (kind == L"deleted at the restart") {
      Tell(r, SnapshotEntry::Scheduled, {{kScopeScheduled, rest}}, L"", false, true, L"", L"", line);
    } else if (kind == L"self-removal") {
      r.selfRemoval.push_back(rest);
    } else if (kind == L"failed") {
      r.failures.push_back(rest);
    } else if (kind != L"== run" && kind != L"command line" && kind != L"== end" && kind != L"sfxcmd") {
      r.unknown.push_back(line);
    }
  }
  return r;
}

bool SameEntry(const SnapshotEntry& e, SnapshotEntry::Kind kind, const Place& place, const std::wstring& name) {
  return e.kind == kind && e.scope == place.scope && _wcsicmp(e.path.c_str(), place.path.c_str()) == 0 &&
         _wcsicmp(e.name.c_str(), name.c_str()) == 0;
}

// Matches each netted entry of the log with one change of the snapshots; answers what is left
// of the changes, and adds a failure for each entry that finds none.
std::vector<SnapshotChange> MatchOneForOne(const LogReading& log, std::vector<SnapshotChange> changes) {
  for (const auto& [id, t] : log.told) {
    bool changed = t.before != t.after || (t.kind == SnapshotEntry::Value && t.before && t.first != t.last);
    if (!changed) continue;
    SnapshotChange::Kind kind = !t.before ? SnapshotChange::Added : !t.after ? SnapshotChange::Removed : SnapshotChange::Changed;
    auto match = changes.end();
    for (const Place& place : t.places) {
      match = std::find_if(changes.begin(), changes.end(), [&](const SnapshotChange& c) {
        const SnapshotEntry& e = c.kind == SnapshotChange::Removed ? c.before : c.after;
        return c.kind == kind && SameEntry(e, t.kind, place, t.name);
      });
      if (match != changes.end()) break;
    }
    if (match == changes.end()) {
      ADD_FAILURE() << "the log tells of a change the snapshots do not show: " << Utf8(t.line);
      continue;
    }
    if (t.kind == SnapshotEntry::Value) {
      if (t.before) {
        EXPECT_EQ(Utf8(match->before.data), Utf8(t.first)) << Utf8(t.line);
      }
      if (t.after) {
        EXPECT_EQ(Utf8(match->after.data), Utf8(t.last)) << Utf8(t.line);
      }
    }
    changes.erase(match);
  }
  return changes;
}

class RunLogWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_TRUE(LayOutScratchInstallation(L"NvxLogTest", root, folder));
    PlantOtherOwners();
  }
  void TearDown() override {
    RemoveOtherOwners();
    RunUninstall(L"/S");  // whatever a failed test left
    RemoveTree(root);
    CoUninitialize();
  }

  int RunSetup(const std::wstring& switches) {
    StartedProcess p = Start(Exe(), switches, folder.c_str());
    return WaitForExit(p);
  }
  // A silent uninstall and the command interpreter that removes the tool after it.
  int RunUninstall(const std::wstring& switches) {
    if (GetFileAttributesW(Exe().c_str()) == INVALID_FILE_ATTRIBUTES) return -1;
    StartedProcess p = Start(Exe(), switches, folder.c_str(), DETACHED_PROCESS);
    DWORD id = p.id;
    int status = WaitForExit(p);
    for (DWORD interpreter : ProcessesStartedBy(id, L"cmd.exe")) WaitForProcessId(interpreter, 60000);
    return status;
  }
  std::wstring Exe() const { return folder + L"\\uninstall.exe"; }

  std::wstring root, folder;
};
}  // namespace

TEST_F(RunLogWine, TheLogsOfSetupAndUninstallTellWhatTheSnapshotsShowOneForOne) {
  const std::wstring log = root + L"\\run.log";
  Snapshot before = TakeSnapshot(folder);
  ASSERT_EQ(RunSetup(L"/setup /S \"/log=" + log + L"\""), 0);
  Snapshot afterSetup = TakeSnapshot(folder);
  std::vector<std::wstring> setupLines = LastRun(ReadLines(log));
  ASSERT_FALSE(setupLines.empty());
  EXPECT_EQ(Utf8(setupLines.front()), "== run: setup, silent");
  EXPECT_EQ(Utf8(setupLines.back()), "== end: exit status 0");
  LogReading setup = Read(setupLines, folder);
  EXPECT_TRUE(setup.unknown.empty()) << Utf8(setup.unknown.front());
  EXPECT_TRUE(setup.failures.empty()) << Utf8(setup.failures.front());
  for (const SnapshotChange& c : MatchOneForOne(setup, CompareSnapshots(before, afterSetup)))
    ADD_FAILURE() << "setup changed what its log does not tell: " << Utf8(DescribeChange(c));

  ASSERT_EQ(RunUninstall(L"/S /log=" + log), 0);
  std::vector<std::wstring> all = ReadLines(log);
  ASSERT_GT(all.size(), setupLines.size());
  EXPECT_TRUE(std::equal(setupLines.begin(), setupLines.end(), all.begin())) << "appended, never written over";
  LogReading uninstall = Read(LastRun(all), folder);
  EXPECT_TRUE(uninstall.unknown.empty()) << Utf8(uninstall.unknown.front());
  std::vector<SnapshotChange> left = MatchOneForOne(uninstall, CompareSnapshots(afterSetup, TakeSnapshot(folder)));
  // What the self-removal deletes after the tool has ended is told by the command it starts.
  ASSERT_EQ(uninstall.selfRemoval.size(), 2u);
  EXPECT_NE(uninstall.selfRemoval[1].find(L"NVX_UNINSTALL_EXE=" + Exe()), std::wstring::npos);
  EXPECT_NE(uninstall.selfRemoval[1].find(L"NVX_UNINSTALL_FOLDER=" + folder), std::wstring::npos);
  for (const SnapshotChange& c : left) {
    bool bySelfRemoval = c.kind == SnapshotChange::Removed && c.before.scope == kScopeInstallation &&
                         (_wcsicmp(c.before.path.c_str(), Exe().c_str()) == 0 ||
                          _wcsicmp(c.before.path.c_str(), folder.c_str()) == 0);
    if (!bySelfRemoval) ADD_FAILURE() << "uninstall changed what its log does not tell: " << Utf8(DescribeChange(c));
  }
  // The two that go the self-removal's way are not even tried by the list: nothing failed.
  for (const std::wstring& failure : uninstall.failures) ADD_FAILURE() << Utf8(failure);
}

// Bad log paths: the run completes with the status it has without /log; where the path is good,
// the log is written there.
TEST_F(RunLogWine, ABadLogPathNeitherStopsTheRunNorChangesItsStatus) {
  const std::wstring readOnly = root + L"\\readonly.log";
  ASSERT_TRUE(WriteBytes(readOnly, "kept"));
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* name;
    std::wstring path;
    bool written;
  };
  const Case cases[] = {
      {"a missing folder", root + L"\\missing\\run.log", false},
      {"a read-only file", readOnly, false},
      {"3,000 characters", root + L"\\" + std::wstring(3000, L'a') + L".log", false},
      {"a percent sign and letters beyond ASCII", root + L"\\%TEMP% \u00C4rger \u05D9\u05D5\u05DE\u05DF.log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSetup(L"/setup /S \"/log=" + c.path + L"\""), 0);
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".nvx", nullptr), L"Norvex") << "setup ran";
    if (c.path == readOnly) {
      // Windows refuses to write it; Wine running as root writes it anyway. Either way what it
      // held stays at its start: the log only ever appends.
      FILE* f = _wfopen(readOnly.c_str(), L"rb");
      char start[5] = {};
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(fread(start, 1, 4, f), 4u);
      fclose(f);
      EXPECT_STREQ(start, "kept");
    } else {
      EXPECT_EQ(GetFileAttributesW(c.path.c_str()) != INVALID_FILE_ATTRIBUTES, c.written);
    }
    if (c.written) {
      std::vector<std::wstring> lines = ReadLines(c.path);
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(Utf8(lines[1]), Utf8(L"command line: \"" + Exe() + L"\" /setup /S \"/log=" + c.path + L"\""));
    }
  }
  // An uninstall that leaves a file in use ends with 3010, with a log or without one.
  HANDLE inUse = CreateFileW((folder + L"\\Norvex.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  EXPECT_EQ(RunUninstall(L"/S \"/log=" + root + L"\\missing\\run.log\""), 3010);
  CloseHandle(inUse);
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".nvx", nullptr), L"<missing>") << "uninstall ran";
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}
