/*
 * Drives the program's entry through the simulated machine: each test sets a command line or
 * simulated failures through sim::machine() and sim::FailCall, runs RunProcess or calls a helper
 * directly, then reads back what the simulation recorded: the call log, fonts, message boxes and
 * which services are still started. Loops repeat the fixture's SetUp, or reset the process
 * resources, before each case so counts and cached values do not carry over. The checks cover the
 * order of start-up and release, what each command line loads, start-up steps that fail without
 * stopping the run, how exits end the process, DPI scaling and the text of the uninstall warning.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include "app/uninstall_warning.h"
#include "common/error_handler.h"
#include "lang/string_lookup.h"
#include "platform/win_constants.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "runtime/system_libraries.h"
#include "support/call_order.h"
#include "support/fresh_process.h"
#include "support/text.h"

using Entry = FreshProcess;

TEST_F(Entry, StartsUpAndReleasesInOrder) {
  sim::machine().commandLine = u"uninstall.exe /setup";  // the user closes the dialog
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);
  // DLL search rules are fixed before any library loads, and OLE starts before the rich edit
  // library, icon and font are made; after the dialog, the library, OLE and the font are released
  // in that order.
  EXPECT_TRUE(CalledInOrder({"SetDefaultDllDirectories", "SetDllDirectoryW", "LoadLibraryExW", "GetEnvironmentVariableW",
                             "GetCommandLineW", "OleInitialize", "GetSystemDirectoryW",
                             "LoadLibraryW", "LoadIconW", "CreateFontW", "DialogBoxParamW",
                             "FreeLibrary", "OleUninitialize", "DeleteObject"}));
  EXPECT_EQ(sim::machine().dllDirectoryCalls, std::vector<std::u16string>{u""});
  // The system folder only, before any library is loaded.
  EXPECT_EQ(sim::machine().defaultDllDirectoryCalls, std::vector<uint32_t>{win::kLoadLibrarySearchSystem32});
  // One font is made, sized through ScaleByDpi, bold, and deleted by the end of the run; at 120
  // DPI its height becomes -15, as a later test shows.
  ASSERT_EQ(sim::machine().fonts.size(), 1u);
  const auto& font = sim::machine().fonts[0];
  EXPECT_EQ(font.height, -12);
  EXPECT_EQ(font.weight, 700);
  EXPECT_EQ(font.face, u"MS Shell Dlg");
  EXPECT_TRUE(font.deleted);
  // OLE is stopped by the end, while the application icon stays set in the process state.
  EXPECT_FALSE(sim::machine().oleStarted);
  EXPECT_NE(Process().AppIcon, nullptr);
}

// Each mode loads only what it uses: OLE for setup's shortcuts and dialogs, COM without OLE's
// window for uninstalling, the rich edit control, the icon and the bold font for setup's dialogs.
TEST_F(Entry, StartUpLoadsOnlyWhatTheModeNeeds) {
  // The ole field counts OleInitialize and OleUninitialize calls, com counts CoInitializeEx and
  // CoUninitialize, richEdit counts LoadLibraryW and fonts counts CreateFontW; an icon is loaded
  // exactly when a font is made.
  struct Case {
    const char16_t* commandLine;
    size_t ole, com, richEdit, fonts;
  } cases[] = {{u"uninstall.exe /setup", 1, 0, 1, 1},
               {u"uninstall.exe /S", 0, 1, 0, 0},  // uninstall mode
               {u"uninstall.exe", 0, 1, 0, 0},
               {u"uninstall.exe /wait", 0, 0, 0, 0},
               {u"uninstall.exe /warning", 0, 0, 0, 0},
               {u"uninstall.exe /unknown", 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.commandLine));
    // SetUp again so each case's call counts start from zero.
    SetUp();
    sim::machine().commandLine = c.commandLine;
    RunProcess(sim::kExeModule);
    EXPECT_EQ(sim::CountCalls("OleInitialize"), c.ole);
    EXPECT_EQ(sim::CountCalls("OleUninitialize"), c.ole);
    EXPECT_EQ(sim::CountCalls("CoInitializeEx"), c.com);
    EXPECT_EQ(sim::CountCalls("CoUninitialize"), c.com);
    EXPECT_EQ(sim::CountCalls("LoadLibraryW"), c.richEdit);
    EXPECT_EQ(sim::CountCalls("CreateFontW"), c.fonts);
    EXPECT_EQ(sim::CountCalls("LoadIconW") > 0, c.fonts > 0);
    // Whatever the mode, the run leaves neither OLE nor COM started.
    EXPECT_FALSE(sim::machine().oleStarted);
    EXPECT_FALSE(sim::machine().comStarted);
  }
}

// Every optional start-up step fails here: no DLL-directory functions, no rich edit library, no
// icon resource, and failing CreateFontW and OleInitialize; the setup run still reaches its dialog
// and returns 1.
TEST_F(Entry, StartUpFailuresDoNotStopTheProgram) {
  sim::machine().hasSetDllDirectory = false;
  sim::machine().hasSetDefaultDllDirectories = false;
  sim::machine().libraryFiles.clear();  // no rich-edit library
  sim::FindModule(sim::kExeModule)->resources.clear();  // no icon
  sim::FailCall("CreateFontW", win::kErrorNotEnoughMemory);
  sim::FailCall("OleInitialize", 0x80004005u);
  sim::machine().commandLine = u"uninstall.exe /setup";
  EXPECT_EQ(RunProcess(sim::kExeModule), 1);
  EXPECT_EQ(Process().AppIcon, nullptr);
  // What was never made is never released: no DeleteObject for the failed font and no FreeLibrary
  // for the library that did not load.
  EXPECT_EQ(sim::CountCalls("DeleteObject"), 0u);
  EXPECT_EQ(sim::CountCalls("FreeLibrary"), 0u);
}

TEST_F(Entry, AnExitThatReachesTheEntryEndsTheProcessWithItsCode) {
  // MemoryError inside the main function ends the process instead of returning, so sim::RunToEnd
  // catches the exit and yields its code, 8; a main function that returns passes its value
  // straight back through RunProcess.
  auto failing = [](platform::ModuleHandle) -> int { ErrorHandler::MemoryError(); return 0; };
  EXPECT_EQ(sim::RunToEnd([&] { return RunProcess(sim::kExeModule, failing); }), 8u);
  auto cancelled = [](platform::ModuleHandle) -> int { return 1; };
  EXPECT_EQ(RunProcess(sim::kExeModule, cancelled), 1);
}

TEST_F(Entry, AnExitWhileTheExitStepsRunEndsTheProcessAtOnce) {
  static int runs;
  runs = 0;
  // The exit steps call MemoryError themselves, so Exit(3) starts them and the second exit ends
  // the process at once: the steps run once, ExitProcess is called once, and the code is the
  // second exit's 8, not 3.
  ErrorHandler::SetExitSteps([] {
    ++runs;
    ErrorHandler::MemoryError();  // the final save runs out of memory too
  });
  EXPECT_EQ(sim::RunToEnd([] {
              ErrorHandler::Exit(3);
              return 0;
            }),
            8u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sim::CountCalls("ExitProcess"), 1u);
}

TEST_F(Entry, ScaleByDpi) {
  // Results truncate toward zero: at 120 DPI, 7 × 120 / 96 = 8.75 gives 8, and at 144 DPI, −7 ×
  // 144 / 96 = −10.5 gives −10; a DPI of 0 scales every value to 0.
  struct Case {
    int dpi, value, scaled;
  } cases[] = {{96, -12, -12}, {120, -12, -15}, {144, -12, -18}, {120, 7, 8}, {144, -7, -10},
               {0, -12, 0}};
  for (const auto& c : cases) {
    // Drops the cached screen DPI so each case reads its own.
    ResetProcessResources();
    sim::machine().screenDpi = c.dpi;
    EXPECT_EQ(ScaleByDpi(c.value), c.scaled) << c.dpi << " " << c.value;
  }
}

TEST_F(Entry, ScaleByDpiAsksAgainWhileTheScreenIsUnknown) {
  // The first GetDC fails, so the DPI is unknown and 100 scales to 0; the second call asks again
  // and, as its 100 shows, succeeds and keeps the DPI, so the third needs no GetDC, leaving two
  // calls in all.
  sim::FailCall("GetDC", win::kErrorInvalidHandle);
  EXPECT_EQ(ScaleByDpi(100), 0);
  EXPECT_EQ(ScaleByDpi(100), 100);
  EXPECT_EQ(ScaleByDpi(100), 100);
  EXPECT_EQ(sim::CountCalls("GetDC"), 2u);
}

TEST_F(Entry, FontHeightAt120Dpi) {
  sim::machine().screenDpi = 120;
  sim::machine().commandLine = u"uninstall.exe /setup";
  RunProcess(sim::kExeModule);
  ASSERT_FALSE(sim::machine().fonts.empty());
  EXPECT_EQ(sim::machine().fonts[0].height, -15);
}

TEST_F(Entry, SystemLibrariesAreLoadedByFullPathOnly) {
  // LoadSystemLibrary builds a full path from GetSystemDirectoryW before calling LoadLibraryW: a
  // missing file fails inside LoadLibraryW, and when the system folder cannot be found
  // LoadLibraryW is not called, so only the first two lookups reach it.
  EXPECT_NE(LoadSystemLibrary(u"riched20.dll"), nullptr);
  EXPECT_EQ(LoadSystemLibrary(u"missing.dll"), nullptr);
  sim::FailCall("GetSystemDirectoryW", win::kErrorAccessDenied);
  EXPECT_EQ(LoadSystemLibrary(u"riched20.dll"), nullptr);
  EXPECT_EQ(sim::CountCalls("LoadLibraryW"), 2u);
}

TEST_F(Entry, UninstallWarningNamesTheExecutable) {
  // Both instances point at the executable, whose module path and strings make up the message.
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  ShowUninstallWarning();
  ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
  const auto& box = sim::machine().messageBoxes[0];
  EXPECT_EQ(box.caption, u"Uninstall Norvex");
  EXPECT_EQ(box.text, u"Norvex has been uninstalled.\nThe file C:\\Program Files (x86)\\Norvex\\"
                      u"uninstall.exe could not be deleted. Please delete it and its folder yourself.");
  EXPECT_EQ(box.flags, 0x10040u);
  EXPECT_EQ(box.owner, nullptr);
}

TEST_F(Entry, UninstallWarningIsCutTo512Characters) {
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  // A 1,500-character folder overflows the message, which is cut to 511 characters, leaving room
  // for the terminator in 512.
  sim::FindModule(sim::kExeModule)->path = u"C:\\" + std::u16string(1500, u'd') + u"\\uninstall.exe";
  ShowUninstallWarning();
  ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
  EXPECT_EQ(sim::machine().messageBoxes[0].text.size(), 511u);
}

TEST_F(Entry, UninstallWarningFromATranslationWithStrayConversions) {
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
  // The caption comes from the first string; the text is the second string, a newline, then the
  // third with its first %s replaced by the executable path, the second %s left empty, and %d and
  // %n copied as plain text.
  sim::FindModule(sim::kExeModule)->strings = {
      {5106, u"Caption"}, {5107, u"Done."}, {5108, u"%s %s %d %n"}};
  ShowUninstallWarning();
  ASSERT_EQ(sim::machine().messageBoxes.size(), 1u);
  EXPECT_EQ(sim::machine().messageBoxes[0].text,
            u"Done.\nC:\\Program Files (x86)\\Norvex\\uninstall.exe  %d %n");
}
