// The run log of /log=<file>: whole runs of the tool on the simulated machine, their logs read
// back and held against what the runs changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/exe_resources.h"
#include "support/integration_machine.h"
#include "support/text.h"
#include "support/whole_run.h"

namespace {
const std::u16string kLogFolder = u"C:\\logs";
const std::u16string kLog = kLogFolder + u"\\run.log";
const std::u16string kTool = kInstallFolder + u"\\uninstall.exe";

// Splits on '\n' and drops one trailing '\r', so CRLF and LF text read alike; empty text gives no
// lines, and a final newline adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A log that does not exist reads as empty text, so it gives no lines instead of failing the
// lookup.
std::vector<std::string> LogLines() { return Lines(sim::FileContent(kLog).value_or("")); }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

size_t CountStarting(const std::vector<std::string>& lines, std::string_view prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, prefix); }));
}

// The differences to the registry that a log's lines add up to, as a snapshot tells them: an
// entry's first line says whether it was there before the run, its last what it holds after,
// and a value that is there before and after with other data is one line gone and one new.
size_t NetRegistryChanges(const std::vector<std::string>& lines) {
  // before and after say whether the entry existed at the start and end of the logged run; first
  // holds its data before the run, last its data after.
  struct Entry {
    bool before = false, after = false;
    std::string first, last;
  };
  std::map<std::string, Entry> entries;
  for (const std::string& line : lines) {
    size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    // The kind is the text before " (", e.g. "value made" from "value made (32-bit view): ...";
    // lines such as "== run: ..." or "failed: ..." give kinds that are skipped below.
    std::string kind = line.substr(0, line.find(" ("));
    bool isKey = kind == "key made" || kind == "key deleted";
    if (!isKey && kind != "value made" && kind != "value changed" && kind != "value deleted") continue;
    std::string rest = line.substr(colon + 2), subject = rest, data;
    // For a value, rest is "key | name | data": subject keeps key and name up to the second " | ",
    // data the part after it. For a change, only the part after " -> " counts, so
    // "\"OtherArchiver.zip\" -> \"Norvex.ZIP\"" gives "\"Norvex.ZIP\"".
    if (!isKey) {
      size_t name = rest.find(" | "), value = rest.find(" | ", name + 3);
      subject = rest.substr(0, value);
      data = rest.substr(value + 3);
      if (kind == "value changed") data = data.substr(data.find(" -> ") + 4);
    }
    // The id keeps the view text, e.g. " (32-bit view)", so one path in two views stays two
    // entries; it is lowercased so names differing only in case count as one.
    std::string id = (isKey ? "K " : "V ") + line.substr(line.find(" ("), colon - line.find(" (")) + subject;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    bool first = entries.count(id) == 0;
    Entry& e = entries[id];
    // Only the first line of an entry tells its state before the run: a change or deletion means
    // it existed. The old data is the part before " -> " of a change, or the data a deletion
    // names.
    if (first) {
      e.before = kind == "value changed" || kind == "value deleted" || kind == "key deleted";
      if (kind == "value changed") e.first = rest.substr(rest.find(" | ", rest.find(" | ") + 3) + 3, std::string::npos);
      if (kind == "value changed") e.first = e.first.substr(0, e.first.find(" -> "));
      if (kind == "value deleted") e.first = data;
    }
    // Each later line overwrites after and last, so the entry's final line decides its end state.
    e.after = kind != "value deleted" && kind != "key deleted";
    e.last = e.after ? data : "";
  }
  size_t changes = 0;
  for (const auto& [id, e] : entries)
    changes += e.before != e.after ? 1 : e.before && e.first != e.last ? 2 : 0;
  return changes;
}

// The lines of a registry difference, but for the restart's list, which the log tells as
// files scheduled.
size_t DiffLines(const std::string& diff) {
  // Lines naming PendingFileRenameOperations are left out because the log tells those as files
  // deleted at the restart, not as registry values.
  std::vector<std::string> lines = Lines(diff);
  return size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("PendingFileRenameOperations") == std::string::npos;
  }));
}

class RunLog : public ::testing::Test {
 protected:
  // Each call starts a fresh machine with the product installed and the log folder present; the
  // loop test below calls it again before each of its runs.
  void SetUp() override {
    sim::Reset();
    InstallExeResources();
    PlantInstalledProduct();
    sim::MakeFolder(kLogFolder);
  }
  void TearDown() override { sim::Reset(); }

  // kLog holds no spaces, so the switch needs no quotes.
  static std::u16string WithLog(std::u16string_view switches) { return std::u16string(switches) + u" /log=" + kLog; }
};
}  // namespace

TEST_F(RunLog, EachRegistryChangeOfSetupAndUninstallIsLoggedOnceAndTheLogIsAppended) {
  auto registry = sim::SnapshotRegistry();
  ASSERT_EQ(RunToolProcess(WithLog(u"/setup /S")), 0);
  auto afterSetup = sim::SnapshotRegistry();
  std::vector<std::string> setup = LogLines();
  ASSERT_FALSE(setup.empty());
  EXPECT_EQ(setup.front(), "== run: setup, silent");
  EXPECT_EQ(setup.back(), "== end: exit status 0");
  EXPECT_TRUE(Has(setup, "key made (32-bit view): HKCR\\.nvx"));
  EXPECT_TRUE(Has(setup, "value made (32-bit view): HKCR\\.nvx | (default) | \"Norvex\""));
  EXPECT_TRUE(Has(setup, "value made (32-bit view): HKCU\\Software\\Norvex\\Setup | ShellExt | dword 1"));
  // The log's net effect must equal the snapshot difference, so no change is missing and none is
  // told twice.
  EXPECT_EQ(NetRegistryChanges(setup), DiffLines(sim::DiffRegistry(registry, afterSetup)))
      << sim::DiffRegistry(registry, afterSetup);

  ASSERT_EQ(RunToolProcess(WithLog(u"/S")), 0) << "/log does not count as a switch";
  std::vector<std::string> both = LogLines();
  ASSERT_GT(both.size(), setup.size());
  // The setup run's lines must still open the file unchanged, which shows the second run appended.
  EXPECT_TRUE(std::equal(setup.begin(), setup.end(), both.begin())) << "appended, never written over";
  std::vector<std::string> uninstall(both.begin() + std::ptrdiff_t(setup.size()), both.end());
  EXPECT_EQ(uninstall.front(), "== run: uninstall, silent");
  EXPECT_TRUE(Has(uninstall, "value deleted (32-bit view): HKCR\\.nvx | (default) | \"Norvex\""));
  EXPECT_TRUE(Has(uninstall, "key deleted (32-bit view): HKCR\\.nvx"));
  EXPECT_TRUE(Has(uninstall, "file deleted: " + Utf8(kInstallFolder) + "\\Norvex.exe"));
  EXPECT_EQ(CountStarting(uninstall, "self-removal: "), 2u);
  EXPECT_EQ(NetRegistryChanges(uninstall), DiffLines(sim::DiffRegistry(afterSetup, sim::SnapshotRegistry())));
  // The tool and the list go the self-removal's way: the list does not try them, so nothing fails.
  EXPECT_EQ(CountStarting(both, "failed: "), 0u);
}

TEST_F(RunLog, AChangedValueIsLoggedWithItsOldAndNewData) {
  PlantExtension(u".zip", u"OtherArchiver.zip");
  ASSERT_EQ(RunToolProcess(WithLog(u"/setup /S")), 0);
  EXPECT_TRUE(Has(LogLines(), "value changed (32-bit view): HKCR\\.zip | (default) | \"OtherArchiver.zip\" -> \"Norvex.ZIP\""));
}

TEST_F(RunLog, AFailedCallIsLoggedWithItsErrorAndWhatWasBeingDone) {
  ASSERT_EQ(RunToolProcess(u"/setup /S"), 0);
  auto registry = sim::SnapshotRegistry();
  // Deleting HKCR\.nvx is refused with access denied, error 5 in the expected log line.
  sim::FailCall("RegDeleteKeyW", win::kErrorAccessDenied, 0, -1);
  // Holding the archiver open with read sharing only makes its deletion fail with error 32, so it
  // is scheduled for the restart and the run ends with 3010, the Windows code for success with a
  // restart needed.
  sim::OpenElsewhere(kInstallFolder + u"\\Norvex.exe", win::kGenericRead, win::kFileShareRead);
  EXPECT_EQ(RunToolProcess(WithLog(u"/S")), 3010);
  std::vector<std::string> lines = LogLines();
  const std::string archiver = Utf8(kInstallFolder) + "\\Norvex.exe";
  EXPECT_TRUE(Has(lines, "failed: RegDeleteKeyW, error 5: deleting (32-bit view): HKCR\\.nvx"));
  EXPECT_FALSE(Has(lines, "key deleted (32-bit view): HKCR\\.nvx")) << "what stays is not told as gone";
  EXPECT_TRUE(Has(lines, "failed: DeleteFileW, error 32: deleting " + archiver));
  EXPECT_TRUE(Has(lines, "deleted at the restart: " + archiver));
  // The values of a key that stays are not told as gone with it.
  EXPECT_EQ(NetRegistryChanges(lines), DiffLines(sim::DiffRegistry(registry, sim::SnapshotRegistry())));
}

// A log that cannot be had changes nothing: the same run without /log changes the same
// registry and files and ends alike.
TEST_F(RunLog, ALogThatCannotBeWrittenChangesNothingElse) {
  // An empty unwrittenFile means the case has no file to check for absence.
  struct Case {
    const char* name;
    std::u16string switchText;
    std::u16string unwrittenFile;  // must not exist after the run
  };
  // A name over 3000 characters; the case also checks that a shortened prefix of it was not
  // created.
  const std::u16string longPath = kLogFolder + u"\\" + std::u16string(3000, u'a') + u".log";
  const std::vector<Case> cases = {
      {"missing folder", u"/log=C:\\missing\\run.log", u"C:\\missing\\run.log"},
      {"read-only file", u"/log=C:\\logs\\readonly.log", u""},
      {"3,000 characters", u"/log=" + longPath, longPath.substr(0, 1023 - 5)},
      {"no name", u"/log=", u""},
      {"a full disk", u"/log=D:\\full.log", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs as setup on the planted product, and as uninstall after a setup run without a
    // log.
    for (const char16_t* switches : {u"/setup /S", u"/S"}) {
      SetUp();
      sim::AddDrive(u'D', 0);  // every write there finds the disk full
      // The read-only log must still hold "kept" after the run, so writing to it never replaces
      // it.
      sim::MakeFile(u"C:\\logs\\readonly.log", "kept", win::kFileAttributeReadonly);
      if (std::u16string(switches) == u"/S") RunToolProcess(u"/setup /S");
      auto registry = sim::SnapshotRegistry();
      auto files = sim::SnapshotFiles();
      // The plain run without /log records the exit status and the registry and file changes. File
      // changes in the log folder and on D: are ignored, since a log could only land there.
      int plain = RunToolProcess(switches);
      std::string registryChanges = sim::DiffRegistry(registry, sim::SnapshotRegistry());
      std::string fileChanges = sim::DiffFiles(files, sim::SnapshotFiles(), {kLogFolder, u"D:"});

      // The same machine is rebuilt and the run repeated with the bad /log added; it must end and
      // change alike.
      SetUp();
      sim::AddDrive(u'D', 0);
      sim::MakeFile(u"C:\\logs\\readonly.log", "kept", win::kFileAttributeReadonly);
      if (std::u16string(switches) == u"/S") RunToolProcess(u"/setup /S");
      registry = sim::SnapshotRegistry();
      files = sim::SnapshotFiles();
      EXPECT_EQ(RunToolProcess(std::u16string(switches) + u" " + c.switchText), plain);
      EXPECT_EQ(sim::DiffRegistry(registry, sim::SnapshotRegistry()), registryChanges);
      EXPECT_EQ(sim::DiffFiles(files, sim::SnapshotFiles(), {kLogFolder, u"D:"}), fileChanges);
      if (!c.unwrittenFile.empty()) {
        EXPECT_FALSE(sim::PathExists(c.unwrittenFile));
      }
      EXPECT_EQ(sim::FileContent(u"C:\\logs\\readonly.log"), "kept");
    }
  }
}

TEST_F(RunLog, PercentSignsAndLettersBeyondAsciiNameTheLogAsWritten) {
  // The name holds %TEMP%, which must not be expanded, and non-ASCII letters, which must survive
  // into the file name.
  const std::u16string log = kLogFolder + u"\\%TEMP% \u00C4rger \u05D9\u05D5\u05DE\u05DF.log";
  ASSERT_EQ(RunToolProcess(u"/setup /S \"/log=" + log + u"\""), 0);
  std::optional<std::string> text = sim::FileContent(log);
  ASSERT_TRUE(text.has_value());
  std::vector<std::string> lines = Lines(*text);
  // The second line names the tool's quoted path and the arguments exactly as given, in UTF-8.
  EXPECT_EQ(lines.at(1), "command line: \"" + Utf8(kTool) + "\" /setup /S \"/log=" + Utf8(log) + "\"")
      << "UTF-8, as given";
}
