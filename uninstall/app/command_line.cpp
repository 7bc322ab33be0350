#include "app/command_line.h"

#include "app/switch_help.h"
#include "app/uninstall_warning.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "platform/environment.h"
#include "platform/timing.h"
#include "runtime/run_state.h"

const WChar* NextToken(const WChar* text, WChar* out, size_t capacity, size_t* fullLength) {
  while (IsBlank(*text)) ++text;
  if (*text == 0) return nullptr;
  size_t length = 0;
  bool quoted = false;
  auto store = [&](WChar c) {
    if (out && length + 1 < capacity) out[length] = c;
    ++length;
  };
  for (; *text && (quoted || !IsBlank(*text)); ++text) {
    if (*text != u'"') {
      store(*text);
    } else if (text[1] == u'"') {
      store(u'"');
      ++text;
    } else {
      quoted = !quoted;
    }
  }
  if (out && capacity > 0) out[length < capacity ? length : capacity - 1] = 0;
  if (fullLength) *fullLength = length;
  return text;
}

namespace {
enum class Keyword { Setup, Msi, Init, Wait, NoExplorer, Warning, Help };

struct KeywordRow {
  const WChar* word;
  size_t n;
  Keyword action;
};

// Matched in this order; n characters of the body decide, so "/noex" is enough for noexplorer.
constexpr KeywordRow kKeywords[] = {
    {u"setup", 5, Keyword::Setup},     {u"msi", 3, Keyword::Msi},
    {u"init", 4, Keyword::Init},       {u"wait", 4, Keyword::Wait},
    {u"noexplorer", 4, Keyword::NoExplorer}, {u"warning", 7, Keyword::Warning},
    {u"?", 1, Keyword::Help},          {u"help", 4, Keyword::Help},
};

constexpr size_t kTokenCapacity = 1024;
constexpr size_t kPresetStart = 5;  // what follows "/init" or "-init"
constexpr uint32_t kWaitMilliseconds = 2000;

constexpr WChar kLogSwitch[] = u"log=";
constexpr size_t kLogSwitchLength = 4;

// /log=<file> names the run log; a path the token buffer cut would name another file, so it
// gives no log at all.
void TakeLogSwitch(const WChar* token, bool cut) {
  if (cut || token[kLogSwitchLength + 1] == 0)
    CloseRunLog();
  else
    OpenRunLog(token + kLogSwitchLength + 1);
}

bool IsSilentSwitch(const WChar* token) {
  return ToUpperChar(token[1]) == u'S' && !IsAsciiLetter(token[2]);
}

void Act(Keyword action, const WChar* token, bool& setupRequested) {
  RunState& run = CurrentRun();
  switch (action) {
    case Keyword::Setup: setupRequested = true; break;
    case Keyword::Msi: run.MsiMode = true; break;
    case Keyword::Init: CopyText(run.PresetOptions, token + kPresetStart, kPresetCapacity); break;
    case Keyword::Wait: platform::SleepFor(kWaitMilliseconds); break;
    case Keyword::NoExplorer: run.NoExplorer = true; break;
    case Keyword::Warning: ShowUninstallWarning(); break;
    case Keyword::Help: ShowSwitchHelp(); break;
  }
}
}  // namespace

void ParseSwitches(bool installerPass, const WChar* text, bool& setupRequested,
                   bool& uninstallRequested) {
  WChar token[kTokenCapacity];
  unsigned counted = 0;
  size_t length = 0;
  while ((text = NextToken(text, token, kTokenCapacity, &length)) != nullptr) {
    if (token[0] != u'/' && token[0] != u'-') continue;
    if (IsSilentSwitch(token)) {
      CurrentRun().SilentMode = true;
      continue;
    }
    // The log changes nothing the run does, so it does not count; it acts on the command line only.
    if (CompareNoCaseN(token + 1, kLogSwitch, kLogSwitchLength) == 0) {
      if (!installerPass) TakeLogSwitch(token, length >= kTokenCapacity);
      continue;
    }
    ++counted;
    if (installerPass) continue;
    const WChar* body = token + 1;
    for (const auto& row : kKeywords) {
      if (CompareNoCaseN(body, row.word, row.n) == 0) {
        Act(row.action, token, setupRequested);
        break;
      }
    }
  }
  uninstallRequested = !installerPass && counted == 0;
}

void ParseRunMode(bool& setupRequested, bool& uninstallRequested) {
  WChar installerCommand[kMessageCapacity] = {};
  uint32_t length = platform::ReadEnvironmentVariable(u"sfxcmd", installerCommand, kMessageCapacity);
  if (length >= kMessageCapacity) installerCommand[0] = 0;  // too long to have been read
  ParseSwitches(true, installerCommand, setupRequested, uninstallRequested);
  ParseSwitches(false, platform::ProcessCommandLine(), setupRequested, uninstallRequested);
}

void LogRunStart(bool setupRequested, bool uninstallRequested) {
  if (!RunLogOn()) return;
  // The switches are on the command line; silence may also come from the installer's.
  LogLine(setupRequested ? "== run: setup" : uninstallRequested ? "== run: uninstall" : "== run: no mode",
          {CurrentRun().SilentMode ? u", silent" : nullptr});
  LogLine("command line: ", {platform::ProcessCommandLine()});
}

void LogRunEnd(int status) { LogLine("== end: exit status ", {LogNumber(uint32_t(status)).text}); }
