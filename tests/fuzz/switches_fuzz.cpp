// The switch parser: the input, as UTF-16LE, is the installer's "sfxcmd" variable, a NUL, then
// the process command line (without a NUL, the whole input is the command line and the variable
// is absent). Both passes run as at start-up; /wait only records its pause on the simulated
// machine and /warning only records its message box.
#include <algorithm>
#include <memory>

#include "app/command_line.h"
#include "app/run_state.h"
#include "common/strings.h"
#include "fuzz_support.h"
#include "platform/sim/sim.h"

namespace {
// The tokenizer into a buffer of exactly `capacity` characters: every token is cut to fit and the
// text is consumed the same way as without a buffer.
void CheckTokens(const std::u16string& text, size_t capacity) {
  std::unique_ptr<WChar[]> token(new WChar[capacity == 0 ? 1 : capacity]);
  const WChar* withBuffer = text.c_str();
  const WChar* without = text.c_str();
  for (;;) {
    withBuffer = NextToken(withBuffer, capacity == 0 ? nullptr : token.get(), capacity);
    without = NextToken(without, nullptr, 0);
    FUZZ_CHECK(withBuffer == without);
    if (!withBuffer) break;
    FUZZ_CHECK(withBuffer > text.c_str() && withBuffer <= text.c_str() + text.size());
    if (capacity != 0) FUZZ_CHECK(TextLength(token.get()) < capacity);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    const std::u16string units = Utf16Units(data, size);
    const size_t nul = units.find(u'\0');
    std::u16string commandLine = units;
    if (nul != std::u16string::npos) {
      const std::u16string sfxcmd = units.substr(0, nul);
      sim::SetEnvironmentVariable(u"sfxcmd", std::u16string_view(sfxcmd));
      commandLine = units.substr(nul + 1);
      commandLine.resize(std::min(commandLine.size(), commandLine.find(u'\0')));
    }
    sim::machine().commandLine = commandLine;

    bool setup = false, uninstall = false;
    ParseRunMode(setup, uninstall);
    FUZZ_CHECK(!(setup && uninstall));
    const RunState& run = CurrentRun();
    FUZZ_CHECK(TextLength(run.PresetOptions) < size_t(kPresetCapacity));
    const auto& machine = sim::machine();
    FUZZ_CHECK(machine.sleeps.size() == sim::CountCalls("Sleep"));
    for (uint32_t pause : machine.sleeps) FUZZ_CHECK(pause == 2000);
    // Every warning box is the same information box of the uninstaller.
    for (const auto& box : machine.messageBoxes) {
      FUZZ_CHECK(!box.text.empty() && !box.caption.empty());
      FUZZ_CHECK(box.text == machine.messageBoxes.front().text);
    }

    for (size_t capacity : {0, 1, 2, 5}) CheckTokens(commandLine, capacity);
  });
  return 0;
}
