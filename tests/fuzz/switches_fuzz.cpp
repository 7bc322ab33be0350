// The switch parser: the input, as UTF-16LE, is the installer's "sfxcmd" variable, a NUL, then
// the process command line (without a NUL, the whole input is the command line and the variable
// is absent). Both passes run as at start-up; /wait only records its pause on the simulated
// machine, and /warning and /? (or /help) only record their message boxes. What they leave is compared with a plain
// model of the switch rules.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "common/strings.h"
#include "fuzz_support.h"
#include "platform/sim/sim.h"
#include "runtime/run_state.h"

namespace {
constexpr size_t kTokenChars = 1023;     // what the parser's token buffer keeps
constexpr size_t kInstallerChars = 1023;  // what the installer's command buffer takes

struct Expected {
  bool setup = false, uninstall = false, silent = false, msi = false, noExplorer = false;
  std::u16string preset;
  size_t waits = 0;
  std::u16string boxes;  // the message boxes shown, in order: 'w' a warning, 'h' the switch help
};

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool Letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Blanks separate tokens; a double quote toggles quoting, two in a row give one quote.
std::vector<std::u16string> ModelTokens(const std::u16string& text) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && Blank(text[i])) ++i;
    if (i == text.size()) return tokens;
    std::u16string token;
    bool quoted = false;
    while (i < text.size() && (quoted || !Blank(text[i]))) {
      if (text[i] != u'"') {
        token += text[i++];
      } else if (i + 1 < text.size() && text[i + 1] == u'"') {
        token += u'"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    }
    tokens.push_back(token.substr(0, kTokenChars));
  }
}

// The body's first n characters against the keyword's, as the parser compares them.
bool Matches(const std::u16string& body, const char16_t* word, size_t n) {
  return CompareNoCaseN(body.c_str(), word, n) == 0;
}

void ModelPass(bool installerPass, const std::u16string& text, Expected& e) {
  unsigned counted = 0;
  for (const std::u16string& token : ModelTokens(text)) {
    if (token.empty() || (token[0] != u'/' && token[0] != u'-')) continue;
    const char16_t second = token.size() > 1 ? token[1] : 0, third = token.size() > 2 ? token[2] : 0;
    if (ToUpperChar(second) == u'S' && !Letter(third)) {
      e.silent = true;
      continue;
    }
    ++counted;
    if (installerPass) continue;
    const std::u16string body = token.substr(1);
    if (Matches(body, u"setup", 5)) e.setup = true;
    else if (Matches(body, u"msi", 3)) e.msi = true;
    else if (Matches(body, u"init", 4)) e.preset = token.substr(5, kPresetCapacity - 1);
    else if (Matches(body, u"wait", 4)) ++e.waits;
    else if (Matches(body, u"noexplorer", 4)) e.noExplorer = true;
    else if (Matches(body, u"warning", 7)) e.boxes += u'w';
    else if (Matches(body, u"?", 1) || Matches(body, u"help", 4)) e.boxes += u'h';
  }
  e.uninstall = !installerPass && counted == 0;
}

// The tokenizer into a buffer of exactly `capacity` characters: every token is cut to fit and the
// text is consumed the same way as without a buffer.
void CheckTokens(const std::u16string& text, size_t capacity) {
  std::unique_ptr<WChar[]> token(new WChar[capacity == 0 ? 1 : capacity]);
  const std::vector<std::u16string> model = ModelTokens(text);
  const WChar* withBuffer = text.c_str();
  const WChar* without = text.c_str();
  for (size_t n = 0;; ++n) {
    withBuffer = NextToken(withBuffer, capacity == 0 ? nullptr : token.get(), capacity);
    without = NextToken(without, nullptr, 0);
    FUZZ_CHECK(withBuffer == without);
    if (!withBuffer) {
      FUZZ_CHECK(n == model.size());
      break;
    }
    FUZZ_CHECK(n < model.size());
    FUZZ_CHECK(withBuffer > text.c_str() && withBuffer <= text.c_str() + text.size());
    if (capacity != 0) FUZZ_CHECK(std::u16string(token.get()) == model[n].substr(0, capacity - 1));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    const std::u16string units = Utf16Units(data, size);
    const size_t nul = units.find(u'\0');
    std::u16string commandLine = units;
    std::optional<std::u16string> sfxcmd;
    if (nul != std::u16string::npos) {
      sfxcmd = units.substr(0, nul);
      sim::SetEnvironmentVariable(u"sfxcmd", std::u16string_view(*sfxcmd));
      commandLine = units.substr(nul + 1);
      commandLine.resize(std::min(commandLine.size(), commandLine.find(u'\0')));
    }
    sim::machine().commandLine = commandLine;

    bool setup = false, uninstall = false;
    ParseRunMode(setup, uninstall);

    Expected e;
    // A value too long for the installer's buffer is not read at all.
    ModelPass(true, sfxcmd && sfxcmd->size() <= kInstallerChars ? *sfxcmd : u"", e);
    ModelPass(false, commandLine, e);
    FUZZ_CHECK(!(e.setup && e.uninstall));
    FUZZ_CHECK(setup == e.setup);
    FUZZ_CHECK(uninstall == e.uninstall);
    const RunState& run = CurrentRun();
    FUZZ_CHECK(run.SilentMode == e.silent);
    FUZZ_CHECK(run.MsiMode == e.msi);
    FUZZ_CHECK(run.NoExplorer == e.noExplorer);
    FUZZ_CHECK(std::u16string(run.PresetOptions) == e.preset);
    const auto& machine = sim::machine();
    FUZZ_CHECK(machine.sleeps == std::vector<uint32_t>(e.waits, 2000));
    FUZZ_CHECK(machine.messageBoxes.size() == e.boxes.size());
    // The boxes of one kind are the same information box; a warning is not the help.
    for (size_t i = 0; i < machine.messageBoxes.size(); ++i) {
      const auto& box = machine.messageBoxes[i];
      FUZZ_CHECK(!box.text.empty() && !box.caption.empty());
      size_t first = e.boxes.find(e.boxes[i]);
      FUZZ_CHECK(box.text == machine.messageBoxes[first].text);
      size_t other = e.boxes.find(e.boxes[i] == u'w' ? u'h' : u'w');
      if (other != std::u16string::npos) FUZZ_CHECK(box.text != machine.messageBoxes[other].text);
    }

    for (size_t capacity : {0, 1, 2, 5}) CheckTokens(commandLine, capacity);
  });
  return 0;
}
