/*
 * Checks the command-line reader in two parts. NextToken splits text into blank-separated tokens,
 * removing quotes, into a buffer of fixed capacity. ParseRunMode reads switches from the sfxcmd
 * environment variable and from the process command line, and sets the setup and uninstall flags
 * it is given. It also sets the SilentMode, MsiMode, NoExplorer and PresetOptions fields of
 * CurrentRun(). Every test uses the FreshProcess fixture over a simulated machine: it sets the
 * command line and environment before parsing, then reads the outcome from the run state and from
 * the simulator's record of sleeps, message boxes, files and calls.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "common/run_log.h"
#include "common/strings.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "runtime/run_state.h"
#include "support/fresh_process.h"
#include "support/text.h"

using CommandLine = FreshProcess;

namespace {
// The buffer gets one extra slot filled with '#' as a sentinel, so any write past capacity shows
// up. NextToken returns the point after the token it consumed, or null once no token is left. Each
// token is copied up to its terminator.
std::vector<std::u16string> Tokens(const WChar* text, size_t capacity = 64) {
  std::vector<std::u16string> tokens;
  std::vector<WChar> buffer(capacity + 1, u'#');
  while ((text = NextToken(text, buffer.data(), capacity)) != nullptr) {
    EXPECT_EQ(buffer[capacity], u'#') << "wrote past the capacity";
    tokens.emplace_back(buffer.data());
  }
  return tokens;
}
}  // namespace

// Quoting rules shown by these cases: a lone quote toggles the quoted state, and a pair of quotes
// gives one literal quote in either state. An unterminated quote runs to the end of the text. So
// three quotes open the quoted state, then yield one quote.
TEST_F(CommandLine, Tokenizer) {
  using V = std::vector<std::u16string>;
  struct Case {
    const WChar* text;
    V tokens;
  } cases[] = {
      {u"", V{}},
      {u" \t ", V{}},
      {u"a b\tc", V{u"a", u"b", u"c"}},
      {u"\"C:\\Program Files\\u.exe\" /S", V{u"C:\\Program Files\\u.exe", u"/S"}},
      {u"/\"set\"up", V{u"/setup"}},
      {u"a\"\"b", V{u"a\"b"}},              // "" gives one quote, outside quotes
      {u"\"a\"\"b c\"", V{u"a\"b c"}},      // and inside, keeping the quoted state
      {u"\"unterminated text", V{u"unterminated text"}},
      {u"\"\"", V{u"\""}},
      {u"\"\" x", V{u"\"", u"x"}},
      {u"\"\"\"", V{u"\""}},
      {u"a\u00A0b", V{u"a\u00A0b"}},  // only space and tab are blanks
      {u"/", V{u"/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Utf8(c.text);
}

TEST_F(CommandLine, TokensAreCutButConsumedWhole) {
  // Capacity 4 holds three characters and a terminator, so "abcdefgh" gives "abc". The rest of
  // that token is still skipped, which is why the next token is "nex" and not "def". Capacity 1
  // leaves room only for the terminator.
  EXPECT_EQ(Tokens(u"abcdefgh next", 4), (std::vector<std::u16string>{u"abc", u"nex"}));
  EXPECT_EQ(Tokens(u"abc", 1), (std::vector<std::u16string>{u""}));
  // A null buffer of capacity 0 still consumes the token and returns the rest, " me", with its
  // leading blank. With capacity 0, nothing is written into a real buffer either, not even a
  // terminator.
  const WChar* rest = NextToken(u"  skip me", nullptr, 0);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(Text(rest), u" me");
  WChar untouched = u'#';
  EXPECT_NE(NextToken(u"abc", &untouched, 0), nullptr);
  EXPECT_EQ(untouched, u'#');
}

TEST_F(CommandLine, BlanksAndLetters) {
  EXPECT_TRUE(IsBlank(u' '));
  EXPECT_TRUE(IsBlank(u'\t'));
  EXPECT_FALSE(IsBlank(u'\n'));
  // The letter test is what separates "/S2" and "/s=x", which count as silent, from "/silent",
  // which does not.
  EXPECT_TRUE(IsAsciiLetter(u'z'));
  EXPECT_FALSE(IsAsciiLetter(u'\u00E4'));
  EXPECT_FALSE(IsAsciiLetter(u'1'));
}

// One expected outcome of ParseRunMode. The preset is the text expected in PresetOptions.
struct SwitchCase {
  const WChar* sfxcmd;  // null: the variable is absent
  const WChar* commandLine;
  bool setup, uninstall, silent, msi, noExplorer;
  const WChar* preset;
};

TEST_F(CommandLine, RunModeDecision) {
  // Switches start with / or -, in any case. S counts when no letter follows it. Setup needs its
  // five letters and may run on, as in /setupx. Noexplorer needs its first four letters. /init
  // takes the rest of its token as the preset. Uninstall is set when no switch other than silent
  // or log appears, so plain words keep it and an unknown switch clears it. From sfxcmd only the
  // silent switch takes effect. Quotes are removed before matching, so "/setup" counts but
  // /set""up reads as /set"up.
  const SwitchCase cases[] = {
      {nullptr, u"uninstall.exe", false, true, false, false, false, u""},
      {nullptr, u"uninstall.exe /S", false, true, true, false, false, u""},
      {nullptr, u"u.exe -s", false, true, true, false, false, u""},
      {nullptr, u"u.exe /S2", false, true, true, false, false, u""},
      {nullptr, u"u.exe /s=x", false, true, true, false, false, u""},
      {nullptr, u"u.exe /SETUP", true, false, false, false, false, u""},
      {nullptr, u"u.exe -Setup", true, false, false, false, false, u""},
      {nullptr, u"u.exe /setupx", true, false, false, false, false, u""},
      {nullptr, u"u.exe /setu", false, false, false, false, false, u""},
      {nullptr, u"u.exe /silent", false, false, false, false, false, u""},
      {nullptr, u"u.exe /noex", false, false, false, false, true, u""},
      {nullptr, u"u.exe /noexit", false, false, false, false, true, u""},
      {nullptr, u"u.exe /NOEXPLORER", false, false, false, false, true, u""},
      {nullptr, u"u.exe /noe", false, false, false, false, false, u""},
      {nullptr, u"u.exe /initA111 /setup", true, false, false, false, false, u"A111"},
      {nullptr, u"u.exe -INITx", false, false, false, false, false, u"x"},
      {nullptr, u"u.exe /init", false, false, false, false, false, u""},
      {nullptr, u"u.exe /msi /setup /S", true, false, true, true, false, u""},
      {nullptr, u"u.exe /", false, false, false, false, false, u""},
      {nullptr, u"u.exe -", false, false, false, false, false, u""},
      {nullptr, u"u.exe /unknown", false, false, false, false, false, u""},
      {nullptr, u"u.exe plain words", false, true, false, false, false, u""},
      {nullptr, u"u.exe \"/setup\"", true, false, false, false, false, u""},
      {nullptr, u"u.exe /set\"\"up", false, false, false, false, false, u""},
      {u"/setup", u"u.exe", false, true, false, false, false, u""},
      {u"/S", u"u.exe /setup", true, false, true, false, false, u""},
      {u"-s /msi /initX", u"u.exe /setup", true, false, true, false, false, u""},
      {u"", u"u.exe /S", false, true, true, false, false, u""},
      // The log switch does not count, on either pass.
      {nullptr, u"u.exe /S /log=C:\\x.log", false, true, true, false, false, u""},
      {nullptr, u"u.exe -LOG=x.log", false, true, false, false, false, u""},
      {nullptr, u"u.exe /log= /setup", true, false, false, false, false, u""},
      {u"/log=C:\\x.log", u"u.exe", false, true, false, false, false, u""},
      {nullptr, u"u.exe /log", false, false, false, false, false, u""},
      {nullptr, u"u.exe /logx=a", false, false, false, false, false, u""},
  };
  for (const auto& c : cases) {
    // Resetting the simulator and the run state keeps one case's flags from reaching the next. A
    // null sfxcmd leaves the variable absent, while an empty string sets it with no value.
    sim::Reset();
    ResetRunState();
    sim::machine().commandLine = c.commandLine;
    if (c.sfxcmd) sim::SetEnvironmentVariable(u"sfxcmd", std::u16string_view(c.sfxcmd));
    bool setup = false, uninstall = false;
    ParseRunMode(setup, uninstall);
    std::string label = Utf8(c.sfxcmd ? c.sfxcmd : u"-") + " | " + Utf8(c.commandLine);
    EXPECT_EQ(setup, c.setup) << label;
    EXPECT_EQ(uninstall, c.uninstall) << label;
    EXPECT_FALSE(setup && uninstall) << label;
    EXPECT_EQ(CurrentRun().SilentMode, c.silent) << label;
    EXPECT_EQ(CurrentRun().MsiMode, c.msi) << label;
    EXPECT_EQ(CurrentRun().NoExplorer, c.noExplorer) << label;
    EXPECT_EQ(Text(CurrentRun().PresetOptions), c.preset) << label;
  }
}

// A log path is used only whole: one the token buffer cut would name another file.
TEST_F(CommandLine, ALogPathThatWouldBeCutGivesNoLog) {
  // "C:" plus four folders of a backslash and 250 letters makes 1006 characters. The first name
  // adds 12, so the path is 1018 and the token, with its five-character "/log=", is 1023, which
  // fits. The second name adds 13, making the token 1024, which would be cut.
  std::u16string folder = u"C:";
  for (WChar letter : {u'a', u'b', u'c', u'd'}) {
    folder += u"\\" + std::u16string(250, letter);
    ASSERT_TRUE(sim::MakeFolder(folder));
  }
  for (const std::u16string name : {u"\\x123456.log", u"\\x1234567.log"}) {
    const std::u16string path = folder + name;
    const std::u16string token = u"/log=" + path;
    bool fits = token.size() <= 1023;
    SCOPED_TRACE(token.size());
    sim::machine().commandLine = u"u.exe " + token;
    bool setup = false, uninstall = false;
    ParseRunMode(setup, uninstall);
    EXPECT_EQ(RunLogOn(), fits);
    EXPECT_EQ(sim::PathExists(path), fits);
    if (!fits) {
      // The cut name would be the path's first 1018 characters, the part of a 1023-character token
      // after "/log=".
      EXPECT_FALSE(sim::PathExists(token.substr(5, 1023 - 5))) << "no file of the cut name";
    }
    // The log switch does not count as a switch here, so uninstall stays set whether or not the
    // log opened.
    EXPECT_TRUE(uninstall);
    // Closing the log ends this iteration's file, so the next iteration's RunLogOn reflects only
    // its own token.
    CloseRunLog();
  }
}

TEST_F(CommandLine, PresetIsCutTo39Characters) {
  // The digits after /init run to 40, followed by XYZ. Only the first 39 are kept, so the preset
  // ends in 8.
  sim::machine().commandLine = u"u.exe /init0123456789012345678901234567890123456789XYZ";
  bool setup = false, uninstall = false;
  ParseRunMode(setup, uninstall);
  EXPECT_EQ(Text(CurrentRun().PresetOptions), u"012345678901234567890123456789012345678");
}

TEST_F(CommandLine, WaitSleepsTwoSecondsThenGoesOn) {
  sim::machine().commandLine = u"u.exe /wait /setup";
  bool setup = false, uninstall = false;
  ParseRunMode(setup, uninstall);
  // /wait is recorded as a single sleep of 2000 ms, and parsing then goes on to find /setup.
  EXPECT_EQ(sim::machine().sleeps, std::vector<uint32_t>{2000});
  EXPECT_TRUE(setup);
  EXPECT_FALSE(uninstall);
}

TEST_F(CommandLine, WarningShowsTheMessageAndRunsNoMode) {
  sim::machine().commandLine = u"u.exe /warning";
  bool setup = false, uninstall = false;
  ParseRunMode(setup, uninstall);
  // /warning shows exactly one message box and leaves both modes off.
  EXPECT_EQ(sim::machine().messageBoxes.size(), 1u);
  EXPECT_FALSE(setup);
  EXPECT_FALSE(uninstall);
}

// An administrator asking for help never starts an uninstall by it.
TEST_F(CommandLine, HelpShowsTheSwitchesAndExitStatusesAndRunsNoMode) {
  for (const char16_t* line : {u"u.exe /?", u"u.exe -?", u"u.exe /help", u"u.exe /HELP /S"}) {
    // SetUp is called again so each spelling starts from a fresh process. The resource and exe
    // instances are then pointed at the simulated exe module before parsing.
    SetUp();
    Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
    sim::machine().commandLine = line;
    bool setup = false, uninstall = false;
    ParseRunMode(setup, uninstall);
    ASSERT_EQ(sim::machine().messageBoxes.size(), 1u) << Utf8(line);
    const auto& box = sim::machine().messageBoxes[0];
    EXPECT_EQ(box.caption, u"Norvex setup");
    EXPECT_EQ(box.flags, win::kMbIconInformation);
    // The help text must list each switch followed by a tab, and the exit statuses 1602, 1603 and
    // 3010. /HELP /S shows it too, so help is not suppressed by silent mode.
    for (const char16_t* piece : {u"/S\t", u"/setup\t", u"/msi\t", u"/init", u"/noexplorer\t", u"1602\t", u"1603\t", u"3010\t"})
      EXPECT_NE(box.text.find(piece), std::u16string::npos) << Utf8(piece);
    EXPECT_FALSE(setup) << Utf8(line);
    EXPECT_FALSE(uninstall) << Utf8(line);
  }
  SetUp();
  sim::machine().commandLine = u"u.exe /hel";
  bool setup = false, uninstall = false;
  ParseRunMode(setup, uninstall);
  // "/hel" shows nothing, because help needs four letters like the other switches.
  EXPECT_TRUE(sim::machine().messageBoxes.empty()) << "four letters of help, as with the other switches";
}

TEST_F(CommandLine, InstallerPassWritesUninstallFalseAndSetupOnlyTrue) {
  bool setup = true, uninstall = true;
  // A true first argument selects the installer pass. There, uninstall is written false, setup is
  // only ever set true so its incoming true stays, and the silent switch still applies.
  ParseSwitches(true, u"/setup /S", setup, uninstall);
  EXPECT_TRUE(setup);  // left as it was
  EXPECT_FALSE(uninstall);
  EXPECT_TRUE(CurrentRun().SilentMode);
}

TEST_F(CommandLine, BadInputNeverOverruns) {
  // The 5000 x after /init leave a preset of exactly 39 characters. The opening quote joins the
  // 3000 blanks and /setup into one last token.
  std::u16string longToken = u"u.exe /init" + std::u16string(5000, u'x') + u" \"" +
                             std::u16string(3000, u' ') + u"/setup";
  sim::machine().commandLine = longToken;
  bool setup = false, uninstall = false;
  ParseRunMode(setup, uninstall);
  EXPECT_EQ(Text(CurrentRun().PresetOptions).size(), 39u);
  EXPECT_FALSE(setup);  // the quoted blanks belong to one last token, which is not a switch
  std::u16string tooLongForSfx(5000, u'/');
  sim::SetEnvironmentVariable(u"sfxcmd", tooLongForSfx);
  ParseRunMode(setup, uninstall);
  // Two calls over the two parses show the oversized sfxcmd value is not fetched a second time in
  // one parse.
  EXPECT_EQ(sim::CountCalls("GetEnvironmentVariableW"), 2u);
}
