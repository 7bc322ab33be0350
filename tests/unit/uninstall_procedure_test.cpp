// Uninstall mode on the simulated machine: what is asked, what goes, what is renamed and
// scheduled for the restart, and the command interpreter that is left running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "common/file_ops.h"
#include "common/strings.h"
#include "integration/associations.h"
#include "integration/integration_options.h"
#include "integration/uninstall_entry.h"
#include "lang/language_sources.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "runtime/run_state.h"
#include "support/integration_machine.h"
#include "support/text.h"
#include "uninstaller/list_removal.h"
#include "uninstaller/uninstall_procedure.h"

namespace {
// Paths of the list, the tool, the user's temporary folder, the system interpreter and the common
// Start Menu group; kTemp's letter case differs from a setting tested below that must still match
// it.
const std::u16string kList = kInstallFolder + u"\\Uninstall.lst";
const std::u16string kExe = kInstallFolder + u"\\uninstall.exe";
const std::u16string kTemp = u"C:\\users\\root\\Temp";
const std::u16string kInterpreter = u"C:\\windows\\system32\\cmd.exe";
const std::u16string kCommonGroup = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex";

// Flags of the three kinds of box the run shows: the yes/no confirmation, the restart notice and
// the error.
constexpr uint32_t kConfirmFlags = win::kMbYesNo | win::kMbIconQuestion | win::kMbSetForeground;
constexpr uint32_t kRestartFlags = win::kMbIconInformation | win::kMbSetForeground;
constexpr uint32_t kErrorFlags = win::kMbIconError | win::kMbSetForeground;

// Joins a name below the installation folder with one backslash; the name may hold further
// backslashes.
std::u16string In(std::u16string_view name) { return kInstallFolder + u"\\" + std::u16string(name); }

class Uninstall : public IntegrationMachine {
 protected:
  // COMSPEC points at a user's program so each test can see the interpreter is not taken from it,
  // and the default answer of Yes lets the confirmation go ahead unless a test replaces it.
  void SetUp() override {
    IntegrationMachine::SetUp();
    sim::SetEnvironmentVariable(u"COMSPEC", u"C:\\Users\\root\\evil.exe");  // the user's own
    sim::machine().messageBoxAnswers = {win::kIdYes};
  }

  // Setup with every kind of integration on; answers the registry as it was before.
  static sim::RegistrySnapshot SetUpIntegration() {
    // The .zip extension is first owned by another program, so a full restore must hand it back;
    // the snapshot is taken after that planting and before anything of the tool's is written.
    PlantWindowsClasses();
    PlantExtension(u".zip", u"OtherArchiver.zip", std::pair{u"NullFile", u""});
    auto before = sim::SnapshotRegistry();
    IntegrationOptions options = DefaultOptions();
    options.Desktop = options.StartMenu = true;
    SaveIntegrationOptions(options);
    WChar group[kPathCapacity];
    ApplyIntegration(options, group, kPathCapacity);
    WriteUninstallEntry();
    return before;
  }

  // The tool moved to another folder, running from there.
  static void InstallAt(const std::u16string& folder) {
    std::u16string exe = folder + u"\\uninstall.exe";
    // The module path is the location the run treats as its own; marking the file running makes
    // the simulator treat it as the live executable, which cannot be deleted in place.
    sim::FindModule(sim::kExeModule)->path = exe;
    sim::MakeFile(exe, "MZ");
    sim::MarkRunning(exe);
  }

  // A language library beside the tool with its own texts for the two saved strings.
  static void LoadTranslation() {
    // The ASSERT stops the test if the library did not load, so the later checks on translated
    // texts and on unloading mean something.
    sim::AddLibraryFile(In(u"nvxlng.dll"), {{IDS_REBOOTREQUIRED, u"Neustart n\u00F6tig."},
                                            {IDS_UNINSTALLNVX, u"Norvex deinstallieren"}});
    LoadResourceLibrary(sim::kExeModule, nullptr);
    ASSERT_TRUE(Resources().loaded);
  }

  static const std::vector<sim::ShownMessageBox>& Boxes() { return sim::machine().messageBoxes; }
  static const std::vector<sim::StartedProcess>& Started() { return sim::machine().startedProcesses; }
};

// The command of the interpreter, five tries at removing the executable and its folder, the
// warning unless silent.
std::u16string RemovalCommand(bool warning) {
  // One attempt deletes the executable, then removes its folder; both paths come from environment
  // variables, so the command text is the same for every installation path.
  const std::u16string attempt = u"del \"%NVX_UNINSTALL_EXE%\" & rd \"%NVX_UNINSTALL_FOLDER%\"";
  // /d skips AutoRun commands, /e:on turns extensions on, /v:off keeps "!" literal, and /s makes
  // cmd strip only the outer quotes of the /c string; start /wait runs the executable with /wait
  // and waits for it to end before the first attempt.
  std::u16string command = u"\"" + kInterpreter + u"\" /d /e:on /v:off /s /c \"start \"\" /wait \"%NVX_UNINSTALL_EXE%\" /wait & " + attempt;
  // Each of the four further attempts runs only while the executable is still there and opens a
  // parenthesis, which the "))))" after the loop closes: five attempts in all.
  for (int i = 1; i < 5; ++i) command += u" & if exist \"%NVX_UNINSTALL_EXE%\" (" + attempt;
  command += u"))))";
  // Without /S, an executable still present at the end is run once more with /warning.
  if (warning) command += u" & if exist \"%NVX_UNINSTALL_EXE%\" \"%NVX_UNINSTALL_EXE%\" /warning";
  return command + u"\"";
}

// The command line with the variables of the process's environment put in, as cmd.exe reads it
// before it parses anything (a value is put in once, never read again for variables).
std::u16string Expanded(const sim::StartedProcess& started) {
  std::u16string out;
  const std::u16string& line = started.commandLine;
  for (size_t i = 0; i < line.size();) {
    size_t close = line[i] == u'%' ? line.find(u'%', i + 1) : std::u16string::npos;
    const sim::EnvironmentVariable* found = nullptr;
    // When several variables match, the last one in the environment wins.
    for (const auto& v : started.environment)
      if (close != std::u16string::npos && CompareNoCase(v.name.c_str(), line.substr(i + 1, close - i - 1).c_str()) == 0)
        found = &v;
    if (found) {
      out += found->value;
      i = close + 1;
    } else {
      out += line[i++];
    }
  }
  return out;
}

// Counts of `text` in `in`.
size_t Occurrences(const std::u16string& in, const std::u16string& text) {
  size_t count = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (size_t at = in.find(text); at != std::u16string::npos; at = in.find(text, at + 1)) ++count;
  return count;
}
}  // namespace

// ---- The whole procedure

TEST_F(Uninstall, RemovesTheIntegrationAndTheListedFilesAndLeavesTheRestToTheBatchFile) {
  auto before = SetUpIntegration();
  for (const char16_t* name : {u"Norvex.chm", u"Formats\\7z.fmt", u"Formats\\zip.fmt", u"norvex.gid", u"NORVEX.FTS"})
    sim::MakeFile(In(name), "data");
  // The read-only help file is listed and must still go.
  sim::SetPathAttributes(In(u"Norvex.chm"), win::kFileAttributeReadonly);
  // The list names the Formats folder before its files and includes the tool and the list
  // themselves; the help indexes norvex.gid and NORVEX.FTS are not listed at all.
  sim::MakeFile(kList,
                "Formats\r\nFormats\\7z.fmt\r\nFormats\\zip.fmt\r\nNorvex.chm\r\nNorvex.exe\r\nnvxext.dll\r\n"
                "nvxext64.dll\r\nnvxnew.dat\r\nzipnew.dat\r\nuninstall.exe\r\nUninstall.lst\r\n");

  RunUninstall();

  // Only the confirmation is shown, with no owner window; a restart notice would make it two.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, u"Do you want to remove Norvex and all of its components from this computer?");
  EXPECT_EQ(Boxes()[0].caption, u"Uninstall Norvex");
  EXPECT_EQ(Boxes()[0].flags, kConfirmFlags);
  EXPECT_EQ(Boxes()[0].owner, nullptr);

  // An empty difference from the snapshot taken before setup means every key the setup wrote is
  // gone, the uninstall entry included, and .zip is back with the other program.
  EXPECT_EQ(RegistryChanges(before), "");
  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  // What is left is the running executable; the interpreter removes it and the folder.
  EXPECT_EQ(sim::FolderNames(kInstallFolder), std::vector<std::u16string>{u"uninstall.exe"});
  // Every deletion succeeded, so nothing waits for the restart.
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
  EXPECT_EQ(sim::OpenStreams(), 0u);

  ASSERT_EQ(Started().size(), 1u);
  const auto& started = Started()[0];
  EXPECT_EQ(started.commandLine, RemovalCommand(true));
  EXPECT_EQ(started.program, kInterpreter) << "the system's interpreter, whatever COMSPEC says";
  EXPECT_EQ(started.currentFolder, u"C:\\Program Files (x86)") << "not the folder it is to remove";
  // Expanded with the process's own environment, the two variables give the real paths in each of
  // the five attempts.
  EXPECT_EQ(Occurrences(Expanded(started), u"del \"" + kExe + u"\" & rd \"" + kInstallFolder + u"\""), 5u);
  // No handles are inherited, no special creation flags are used and the window stays hidden.
  EXPECT_FALSE(started.inheritHandles);
  EXPECT_EQ(started.creationFlags, 0u);
  EXPECT_EQ(started.showWindow, win::kSwHide);
}

// With /S the entry point runs the uninstall silently: no box, the listed file goes, the
// interpreter still starts, and the status is 0.
TEST_F(Uninstall, TheEntryRunsItWhenNoSwitchIsGiven) {
  sim::machine().commandLine = u"\"" + kExe + u"\" /S";
  sim::MakeFile(In(u"readme.txt"));
  sim::MakeFile(kList, "readme.txt\r\n");
  EXPECT_EQ(RunProcess(sim::kExeModule), 0);
  EXPECT_FALSE(sim::PathExists(In(u"readme.txt")));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Started().size(), 1u);
}

// Deployment tools judge the run by its exit status alone.
TEST_F(Uninstall, TheExitStatusSaysWhatHappened) {
  // The statuses are the Windows Installer codes: 0 done, 1602 cancelled by the user, 1603 failed,
  // 3010 done but a restart is needed. Each case resets the machine and reruns SetUp, so no case
  // inherits another's files or failures.
  enum Setting { kNothing, kDecline, kNoList, kNoFolder, kFileInUse };
  struct Case {
    const char* what;
    const char16_t* switches;
    Setting setting;
    int status;
  } cases[] = {
      {"done", u" /S", kNothing, 0},
      {"done after asking", u"", kNothing, 0},
      {"declined", u"", kDecline, 1602},
      {"no list", u" /S", kNoList, 1603},
      {"folder cannot be entered", u" /S", kNoFolder, 1603},
      {"file in use", u" /S", kFileInUse, 3010},
      {"file in use, asked", u"", kFileInUse, 3010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Reset();
    SetUp();
    sim::machine().commandLine = u"\"" + kExe + u"\"" + c.switches;
    sim::MakeFile(In(u"readme.txt"));
    sim::MakeFile(In(u"app.dll"));
    if (c.setting != kNoList) sim::MakeFile(kList, "readme.txt\r\napp.dll\r\n");
    if (c.setting == kDecline) sim::machine().messageBoxAnswers = {win::kIdNo};
    if (c.setting == kNoFolder) sim::FailCall("SetCurrentDirectoryW", 206);
    if (c.setting == kFileInUse) sim::MarkRunning(In(u"app.dll"));
    EXPECT_EQ(RunProcess(sim::kExeModule), c.status);
  }
}

// ---- Declining, and a list that cannot be read

TEST_F(Uninstall, ADeclinedConfirmationChangesNothing) {
  // With integration and translation both in place, a No answer must leave the registry, the Start
  // Menu group, the files, the list and the loaded library as they were, and start no interpreter.
  SetUpIntegration();
  LoadTranslation();
  sim::MakeFile(In(u"readme.txt"));
  sim::MakeFile(kList, "readme.txt\r\n");
  auto registry = sim::SnapshotRegistry();
  sim::machine().messageBoxAnswers = {win::kIdNo};

  RunUninstall();

  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(RegistryChanges(registry), "");
  EXPECT_TRUE(sim::PathExists(In(u"readme.txt")));
  EXPECT_TRUE(sim::PathExists(kList));
  EXPECT_TRUE(sim::PathExists(kCommonGroup));
  EXPECT_TRUE(Resources().loaded) << "the language library stays";
  EXPECT_TRUE(Started().empty());
}

TEST_F(Uninstall, AMissingListIsReportedAlsoInSilentModeAndChangesNothing) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "asked");
    sim::Reset();
    SetUp();
    SetUpIntegration();
    auto registry = sim::SnapshotRegistry();
    CurrentRun().SilentMode = silent;

    RunUninstall();

    // One box when silent, two when asked: the confirmation, then the error.
    ASSERT_EQ(Boxes().size(), silent ? 1u : 2u);
    const auto& error = Boxes().back();
    EXPECT_EQ(error.text, u"Cannot open the list of installed files Uninstall.lst. Norvex cannot be uninstalled.");
    EXPECT_EQ(error.caption, u"Uninstall Norvex");
    EXPECT_EQ(error.flags, kErrorFlags);
    // The integration is left in place, so a run that cannot read the list undoes nothing.
    EXPECT_EQ(RegistryChanges(registry), "") << "the integration stays";
    EXPECT_TRUE(sim::PathExists(kCommonGroup));
      EXPECT_TRUE(Started().empty());
  }
}

// The list would otherwise be looked for in whatever folder the process started in.
TEST_F(Uninstall, AnInstallationFolderThatCannotBeEnteredCountsAsAMissingList) {
  // A real list and a decoy in system32 both exist; a failing SetCurrentDirectoryW must stop the
  // run rather than let it read the decoy, and both files stay.
  sim::MakeFile(In(u"readme.txt"));
  sim::MakeFile(kList, "readme.txt\r\n");
  sim::MakeFile(u"C:\\windows\\system32\\Uninstall.lst", "readme.txt\r\n");
  sim::FailCall("SetCurrentDirectoryW", 206);
  RunUninstall();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].flags, kErrorFlags);
  EXPECT_TRUE(sim::PathExists(In(u"readme.txt")));
  EXPECT_TRUE(sim::PathExists(u"C:\\windows\\system32\\Uninstall.lst"));
  EXPECT_TRUE(Started().empty());
}

// A module path with no backslash gives no installation folder, so the run stops before it even
// asks.
TEST_F(Uninstall, AnExecutablePathWithoutAFolderDoesNothing) {
  sim::FindModule(sim::kExeModule)->path = u"uninstall.exe";
  RunUninstall();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Started().empty());
}

// ---- Silent mode and the installer-driven mode

TEST_F(Uninstall, SilentModeAsksNothingAndTellsNothing) {
  // Silent mode with a locked file: the file is renamed to the first free ".0.tmp" name and
  // scheduled for deletion (an empty target), no restart notice appears, and the removal command
  // lacks the /warning step.
  CurrentRun().SilentMode = true;
  sim::MakeFile(In(u"app.dll"));
  sim::MarkRunning(In(u"app.dll"));
  sim::MakeFile(kList, "app.dll\r\n");

  RunUninstall();

  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(sim::PathExists(In(u"app.dll.0.tmp")));
  // The file is scheduled; the folder is not, whatever its name.
  EXPECT_EQ(sim::PendingRestartMoves(), (std::vector<sim::RestartMove>{{In(u"app.dll.0.tmp"), u""}}));
  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Started()[0].commandLine, RemovalCommand(false)) << "no warning after /S";
}

// MsiMode undoes the integration, unloads the language library and closes the list, but deletes no
// listed file, no help index and no browser data, and starts no interpreter.
TEST_F(Uninstall, MsiModeRemovesTheIntegrationOnly) {
  auto before = SetUpIntegration();
  LoadTranslation();
  CurrentRun().MsiMode = true;
  sim::MakeFile(In(u"readme.txt"));
  sim::MakeFile(In(u"norvex.gid"));
  sim::MakeFile(kList, "readme.txt\r\n");
  sim::MakeFolder(kTemp + u"\\Norvex.exe.WebView2");

  RunUninstall();

  EXPECT_FALSE(sim::PathExists(kCommonGroup));
  EXPECT_FALSE(sim::RegistryKeyExists(Settings(u"")));
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u"Norvex")));
  EXPECT_FALSE(Resources().loaded) << "the language library is unloaded";
  for (const auto& path : {In(u"readme.txt"), In(u"norvex.gid"), kList, kTemp + u"\\Norvex.exe.WebView2"})
    EXPECT_TRUE(sim::PathExists(path)) << Utf8(path);
  EXPECT_EQ(sim::OpenStreams(), 0u) << "the list is closed";
  EXPECT_TRUE(Started().empty());
  EXPECT_NE(RegistryChanges(before), "") << "the uninstall entry and App Paths stay";
}

// ---- The list

TEST_F(Uninstall, TrailingBlanksAndLineEndsAreNotPartOfTheNames) {
  for (const char16_t* name : {u"a.txt", u"b.txt", u" lead.txt", u"sub\\c.txt", u"last.txt", u"keep.txt"})
    sim::MakeFile(In(name));
  // Trailing blanks, tabs and even a doubled CR are stripped, a leading blank stays part of "
  // lead.txt", and the last line needs no line end; keep.txt, being unlisted, survives.
  sim::MakeFile(kList, "a.txt \t\r\nb.txt\n   \t\r\n\r\n lead.txt\r\nsub\\c.txt\t\r\r\nlast.txt");

  RunUninstall();

  EXPECT_EQ(sim::FolderNames(kInstallFolder),
            (std::vector<std::u16string>{u"keep.txt", u"Norvex.exe", u"nvxext.dll", u"nvxext64.dll", u"sub",
                                         u"uninstall.exe"}));
  // sub itself is not listed, so it stays, emptied of its one listed file.
  EXPECT_TRUE(sim::FolderNames(In(u"sub")).empty());
}

// Each escape form points at a real file outside the folder; none may be deleted or scheduled,
// while the one entry inside still goes.
TEST_F(Uninstall, EntriesThatReachOutsideTheFolderAreSkipped) {
  const std::u16string outside[] = {u"C:\\Program Files (x86)\\outside.txt", u"C:\\outside.txt",
                                    u"C:\\Program Files (x86)\\Other\\x.txt"};
  for (const auto& path : outside) sim::MakeFile(path);
  sim::MakeFile(In(u"sub\\inside.txt"));
  sim::MakeFile(kList,
                "..\\outside.txt\r\n"
                "sub\\..\\..\\outside.txt\r\n"
                "sub/../../outside.txt\r\n"
                "sub\\...\\outside.txt\r\n"
                "sub\\. .\\..\\outside.txt\r\n"
                "..\r\n"
                "..\\Other\r\n"
                "..\\Other\\x.txt\r\n"
                "C:\\outside.txt\r\n"
                "C:..\\outside.txt\r\n"
                "\\outside.txt\r\n"
                "/outside.txt\r\n"
                "\\\\?\\C:\\outside.txt\r\n"
                "\\\\server\\share\\outside.txt\r\n"
                "sub\\inside.txt\r\n");

  RunUninstall();

  for (const auto& path : outside) EXPECT_TRUE(sim::PathExists(path)) << Utf8(path);
  EXPECT_FALSE(sim::PathExists(In(u"sub\\inside.txt")));
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
}

TEST_F(Uninstall, TheExecutableAndTheListInTheListAreLeftToTheirOwnRemoval) {
  // Names are matched without case: both spellings of the tool and of the list are skipped during
  // the pass, so nothing is renamed or scheduled and no restart notice follows.
  sim::MakeFile(kList, "UNINSTALL.EXE\r\nuninstall.exe\r\nUninstall.lst\r\nuninstall.LST\r\n");
  RunUninstall();
  EXPECT_EQ(Boxes().size(), 1u) << "no restart message";
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
  EXPECT_TRUE(sim::PathExists(kExe));
  EXPECT_FALSE(sim::PathExists(kList)) << "deleted once it is closed";
  for (const auto& name : sim::FolderNames(kInstallFolder))
    EXPECT_EQ(name.find(u".tmp"), std::u16string::npos) << Utf8(name);
}

// Other spellings reach the same two files: trailing dots and blanks, and their 8.3 aliases.
TEST_F(Uninstall, TheExecutableAndTheListUnderOtherSpellingsAreLeftToo) {
  sim::MakeFile(kList);
  // These are the simulator's short names of the two files; the ASSERTs make sure they exist,
  // otherwise the alias lines would test nothing.
  const std::string executableAlias = Utf8(sim::ShortNameOf(kExe)), listAlias = Utf8(sim::ShortNameOf(kList));
  ASSERT_FALSE(executableAlias.empty());
  ASSERT_FALSE(listAlias.empty());
  // Windows drops trailing dots and blanks when it resolves a name, so "uninstall.exe. ." reaches
  // the tool itself.
  sim::MakeFile(kList, "uninstall.exe.\r\nuninstall.exe. .\r\nUninstall.lst.\r\n" + executableAlias + "\r\n" +
                           listAlias + "\r\n");
  RunUninstall();
  EXPECT_EQ(Boxes().size(), 1u) << "no restart message";
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
  EXPECT_TRUE(sim::PathExists(kExe));
  for (const auto& name : sim::FolderNames(kInstallFolder))
    EXPECT_EQ(name.find(u".tmp"), std::u16string::npos) << Utf8(name);
}

TEST_F(Uninstall, TheHelpIndexesGoEvenWhenNotListed) {
  // This index is hidden and read-only, and neither index is listed, yet both go.
  sim::MakeFile(In(u"norvex.gid"), "", win::kFileAttributeHidden | win::kFileAttributeReadonly);
  sim::MakeFile(In(u"norvex.fts"));
  sim::MakeFile(kList, "");
  RunUninstall();
  EXPECT_FALSE(sim::PathExists(In(u"norvex.gid")));
  EXPECT_FALSE(sim::PathExists(In(u"norvex.fts")));
}

// ---- Files in use

TEST_F(Uninstall, ALockedFileIsRenamedToTheFirstFreeNameAndScheduledWithItsFolder) {
  LoadTranslation();
  sim::MakeFile(In(u"app.dll"), "loaded");
  sim::MarkRunning(In(u"app.dll"));  // a loaded library: not deleted, but renamed
  sim::MakeFile(In(u"app.dll.0.tmp"), "from an earlier uninstall");
  sim::MakeFile(kList, "app.dll\r\n");

  RunUninstall();

  // With .0.tmp taken, the rename goes to .1.tmp and the older file is left alone; the renamed
  // file is scheduled first, then the folder.
  EXPECT_FALSE(sim::PathExists(In(u"app.dll")));
  EXPECT_EQ(sim::FileContent(In(u"app.dll.1.tmp")), "loaded");
  EXPECT_EQ(sim::FileContent(In(u"app.dll.0.tmp")), "from an earlier uninstall");
  EXPECT_EQ(sim::PendingRestartMoves(),
            (std::vector<sim::RestartMove>{{In(u"app.dll.1.tmp"), u""}, {kInstallFolder, u""}}));
  // The restart notice is the second box, and it still shows the translated text and caption after
  // the library is unloaded.
  ASSERT_EQ(Boxes().size(), 2u);
  // The texts were saved before the library went.
  EXPECT_EQ(Boxes()[1].text, u"Neustart n\u00F6tig.");
  EXPECT_EQ(Boxes()[1].caption, u"Norvex deinstallieren");
  EXPECT_EQ(Boxes()[1].flags, kRestartFlags);
  EXPECT_FALSE(Resources().loaded);
}

TEST_F(Uninstall, AFileThatCannotBeRenamedIsScheduledUnderItsOwnNameOnce) {
  // held.dat is open elsewhere with read sharing only, so it can be neither deleted nor renamed;
  // it is scheduled under its own name, exactly once.
  sim::MakeFile(In(u"held.dat"));
  sim::OpenElsewhere(In(u"held.dat"), win::kGenericRead, win::kFileShareRead);
  sim::MakeFile(In(u"sub\\a.txt"));
  // sub is listed before its file, yet it is gone by the end.
  sim::MakeFile(kList, "sub\r\nheld.dat\r\nsub\\a.txt\r\n");

  RunUninstall();

  EXPECT_EQ(sim::PendingRestartMoves(),
            (std::vector<sim::RestartMove>{{In(u"held.dat"), u""}, {kInstallFolder, u""}}));
  EXPECT_FALSE(sim::PathExists(In(u"sub")));
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(Uninstall, WhenAllThousandNamesAreTakenTheFileIsScheduledUnderItsOwnName) {
  sim::MakeFile(In(u"app.dll"));
  sim::MarkRunning(In(u"app.dll"));
  // Every name from app.dll.0.tmp to app.dll.999.tmp is taken, so no rename happens and the file
  // is scheduled as it is.
  for (int n = 0; n < 1000; ++n) {
    std::u16string name = u"app.dll.";
    for (char c : std::to_string(n)) name += char16_t(c);
    sim::MakeFile(In(name + u".tmp"));
  }
  sim::MakeFile(kList, "app.dll\r\n");
  CurrentRun().SilentMode = true;
  RunUninstall();
  EXPECT_TRUE(sim::PathExists(In(u"app.dll")));
  EXPECT_EQ(sim::PendingRestartMoves(), (std::vector<sim::RestartMove>{{In(u"app.dll"), u""}}));
}

TEST_F(Uninstall, OnlyAFolderNamedNorvexIsScheduledForTheRestart) {
  struct Case {
    const char16_t* folder;
    bool scheduled;
  } cases[] = {{u"C:\\Apps\\norvex", true},
               {u"C:\\Apps\\NORVEX", true},
               {u"C:\\Apps\\Norvex2", false},
               {u"C:\\Apps\\Norvex (x86)", false}};
  // The folder is scheduled only when its last component is "Norvex" in any case; longer names
  // such as "Norvex2" or "Norvex (x86)" are not. Each case shows two boxes: the confirmation and
  // the restart notice.
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.folder));
    sim::Reset();
    SetUp();
    std::u16string folder = c.folder;
    InstallAt(folder);
    sim::MakeFile(folder + u"\\app.dll");
    sim::MarkRunning(folder + u"\\app.dll");
    sim::MakeFile(folder + u"\\Uninstall.lst", "app.dll\r\n");
    RunUninstall();
    std::vector<sim::RestartMove> expected{{folder + u"\\app.dll.0.tmp", u""}};
    if (c.scheduled) expected.push_back({folder, u""});
    EXPECT_EQ(sim::PendingRestartMoves(), expected);
    EXPECT_EQ(Boxes().size(), 2u);
  }
}

// ---- The list (every order and kind of entry: list_removal_test.cpp)

TEST_F(Uninstall, AListOfEntriesThatAreAllGoneRemovesNothing) {
  sim::MakeFile(kList, "gone.txt\r\nsub\\gone.dll\r\nsub\r\n");
  sim::SetCurrentFolder(kInstallFolder);
  std::FILE* list = OpenStream(u"Uninstall.lst", u"rb");
  ASSERT_NE(list, nullptr);
  bool restartNeeded = false;
  // RemoveListedEntries returns 0 and leaves restartNeeded false when no listed entry exists; the
  // full run afterwards then shows no restart notice.
  EXPECT_EQ(RemoveListedEntries(list, (kInstallFolder + u"\\").c_str(), u"uninstall.exe", restartNeeded), 0u);
  CloseStream(list);
  EXPECT_FALSE(restartNeeded);

  RunUninstall();
  EXPECT_EQ(Boxes().size(), 1u) << "no restart message";
  EXPECT_TRUE(sim::PendingRestartMoves().empty());
}

// ---- The browser control's data and the temporary folder

TEST_F(Uninstall, TheBrowserControlDataGoesFromTheTemporaryFolder) {
  // Only the Norvex.exe.WebView2 folder goes; the temporary folder holding it stays.
  sim::MakeFile(kTemp + u"\\Norvex.exe.WebView2\\EBWebView\\Local State");
  sim::MakeFile(kList, "");
  RunUninstall();
  EXPECT_FALSE(sim::PathExists(kTemp + u"\\Norvex.exe.WebView2"));
  EXPECT_TRUE(sim::PathExists(kTemp));
}

// The setting is the user's to point anywhere: the data goes only from the user's own temporary
// folder, whichever way the setting names it.
TEST_F(Uninstall, TheBrowserControlDataGoesOnlyFromTheUsersOwnTemporaryFolder) {
  struct Case {
    const char16_t* setting;
    bool removed;
  } cases[] = {{u"%SCRATCH%", false}, {u"C:\\Windows", false}, {u"%TEMPDIR%", true}, {u"c:\\USERS\\root\\temp\\", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.setting));
    sim::Reset();
    SetUp();
    sim::MakeFile(u"C:\\Scratch\\Norvex.exe.WebView2\\x");
    sim::MakeFile(u"C:\\Windows\\Norvex.exe.WebView2\\x");
    sim::MakeFile(kTemp + u"\\Norvex.exe.WebView2\\x");
    sim::SetEnvironmentVariable(u"SCRATCH", u"C:\\Scratch");
    sim::SetEnvironmentVariable(u"TEMPDIR", kTemp);
    sim::PutRegistryValue(Settings(u"Paths"), u"TempFolder", sim::StringValue(c.setting));
    sim::MakeFile(kList, "");
    RunUninstall();
    EXPECT_TRUE(sim::PathExists(u"C:\\Scratch\\Norvex.exe.WebView2\\x"));
    EXPECT_TRUE(sim::PathExists(u"C:\\Windows\\Norvex.exe.WebView2\\x"));
    EXPECT_EQ(sim::PathExists(kTemp + u"\\Norvex.exe.WebView2"), !c.removed);
  }
}

// Run as LocalSystem, the temporary folder is the system's own, where any user can plant the
// folder: nothing there is the run's to delete.
TEST_F(Uninstall, AsLocalSystemNoBrowserDataIsRemoved) {
  sim::machine().token.localSystem = true;
  sim::machine().tempFolder = u"C:\\Windows\\Temp\\";
  sim::MakeFile(u"C:\\Windows\\Temp\\Norvex.exe.WebView2\\x");
  sim::MakeFile(kList, "");
  RunUninstall();
  EXPECT_TRUE(sim::PathExists(u"C:\\Windows\\Temp\\Norvex.exe.WebView2\\x"));
  EXPECT_EQ(Started().size(), 1u) << "self-removal goes on";
}

TEST_F(Uninstall, WithoutATemporaryFolderNoBrowserDataIsLookedFor) {
  // With GetTempPathW failing, no other folder is searched, and the interpreter still starts.
  sim::FailCall("GetTempPathW", win::kErrorAccessDenied, 0, -1);
  sim::MakeFile(u"C:\\nvxtemp\\Norvex.exe.WebView2\\x");
  sim::MakeFile(kList, "");
  RunUninstall();
  EXPECT_TRUE(sim::PathExists(u"C:\\nvxtemp\\Norvex.exe.WebView2\\x"));
  EXPECT_EQ(Started().size(), 1u);
}

// ---- The command interpreter

// Nothing is written where another user could change it, nothing depends on the console's code
// page (UTF-8 included), and the paths reach the interpreter whole through its environment.
TEST_F(Uninstall, PathsOfAnyCharactersReachTheInterpreterWhole) {
  // Each name holds characters the interpreter treats specially (%, &, ^, parentheses, !, ;, =) or
  // lies outside a single code page; the command line stays identical and the expanded paths come
  // out exact.
  for (const char16_t* name : {u"C:\\Apps\\100% N\u00F6rvex", u"C:\\Apps\\\u0100rchiver", u"C:\\R&D", u"C:\\q&x",
                               u"C:\\a^b(c)", u"C:\\50% off\\%PATH%!x!", u"C:\\\u00DCn\u00EF \u0416 ;,=@"}) {
    SCOPED_TRACE(Utf8(name));
    sim::Reset();
    SetUp();
    std::u16string folder = name;
    InstallAt(folder);
    sim::MakeFile(folder + u"\\Uninstall.lst", "");
    auto tempBefore = sim::FolderNames(kTemp);
    RunUninstall();
    EXPECT_EQ(sim::FolderNames(kTemp), tempBefore) << "no file in the temporary folder";
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].commandLine, RemovalCommand(true)) << "the same fixed text for every path";
    EXPECT_EQ(Occurrences(Expanded(Started()[0]), u"del \"" + folder + u"\\uninstall.exe\" & rd \"" + folder + u"\""),
              5u);
  }
}

// The interpreter may run with a user's environment that names their own program in COMSPEC.
TEST_F(Uninstall, TheInterpreterIsTheSystemFoldersWithoutAutoRunOrHandles) {
  // The planted evil.exe exists, so only the program path shows that the COMSPEC value was
  // ignored.
  sim::MakeFile(u"C:\\Users\\root\\evil.exe", "MZ");
  sim::MakeFile(kList, "");
  RunUninstall();
  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Started()[0].program, kInterpreter);
  EXPECT_TRUE(Started()[0].commandLine.starts_with(u"\"" + kInterpreter + u"\" /d "));
  EXPECT_FALSE(Started()[0].inheritHandles);
}

TEST_F(Uninstall, AnExecutableInADriveRootKeepsTheRootAsItsFolder) {
  InstallAt(u"C:");
  sim::MakeFile(u"C:\\Uninstall.lst", "");
  RunUninstall();
  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Occurrences(Expanded(Started()[0]), u"rd \"C:\\\""), 5u);
  EXPECT_EQ(Started()[0].currentFolder, u"C:\\");
  EXPECT_FALSE(sim::PathExists(u"C:\\Uninstall.lst"));
}

TEST_F(Uninstall, WithoutTheSystemFolderNothingStartsAndNothingIsReported) {
  sim::MakeFile(kList, "");
  // With the system folder unknown, the list is still processed and deleted, but no interpreter
  // starts and no box appears beyond the confirmation.
  sim::FailCall("GetSystemDirectoryW", win::kErrorAccessDenied, 0, -1);
  RunUninstall();
  EXPECT_FALSE(sim::PathExists(kList));
  EXPECT_TRUE(Started().empty());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Uninstall, PathsThatCannotBeHandedOverStartNothing) {
  sim::MakeFile(kList, "");
  sim::FailCall("SetEnvironmentVariableW", win::kErrorNotEnoughMemory, 1);
  RunUninstall();
  EXPECT_TRUE(Started().empty()) << "the interpreter would take the folder from a stale variable";
}
