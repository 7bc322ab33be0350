/*
 * Simulates environment variables, the command line and sleeping over the machine's state.
 * Variable names match ignoring ASCII case only. Reads and expansion look names up through Find,
 * while writes go to sim::SetEnvironmentVariable, which replaces a variable of the same name or
 * removes it when no value is given. A sleep records its length instead of waiting.
 */
#include <algorithm>

#include "platform/environment.h"
#include "platform/last_error.h"
#include "platform/sim/sim.h"
#include "platform/timing.h"
#include "platform/win_constants.h"

namespace {
std::u16string_view View(const WChar* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

char16_t UpAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

const sim::EnvironmentVariable* Find(std::u16string_view wanted) {
  for (const auto& v : sim::machine().environment)
    if (v.name.size() == wanted.size() &&
        std::equal(v.name.begin(), v.name.end(), wanted.begin(),
                   [](char16_t a, char16_t b) { return UpAscii(a) == UpAscii(b); }))
      return &v;
  return nullptr;
}
}  // namespace

namespace platform {
uint32_t ReadEnvironmentVariable(const WChar* name, WChar* dest, uint32_t capacity) {
  if (sim::detail::Fails("GetEnvironmentVariableW")) return 0;
  if (const auto* v = Find(View(name))) {
    uint32_t len = uint32_t(v->value.size());
    // A short buffer gets the size needed with the terminator and no copy: value "abc" with
    // capacity 3 returns 4.
    if (len + 1 > capacity) return len + 1;
    std::copy(v->value.begin(), v->value.end(), dest);
    dest[len] = 0;
    return len;
  }
  SetLastErrorCode(win::kErrorEnvVarNotFound);
  return 0;
}

uint32_t ExpandEnvironmentText(const WChar* src, WChar* dest, uint32_t capacity) {
  if (sim::detail::Fails("ExpandEnvironmentStringsW")) return 0;
  std::u16string out;
  std::u16string_view text = View(src);
  for (size_t i = 0; i < text.size();) {
    // A '%' starts a reference only when a later '%' closes a non-empty name of a set variable.
    // Otherwise the '%' is copied and scanning resumes at the next unit, so "%X%Y%" with only Y
    // set gives "%X" followed by Y's value.
    size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : std::u16string_view::npos;
    const sim::EnvironmentVariable* v =
        close != std::u16string_view::npos && close > i + 1 ? Find(text.substr(i + 1, close - i - 1)) : nullptr;
    if (v) {
      out += v->value;
      i = close + 1;
    } else {
      out += text[i++];
    }
  }
  // Unlike the read, the count includes the terminator even on success, and a short buffer is left
  // untouched.
  uint32_t needed = uint32_t(out.size()) + 1;
  if (needed <= capacity) {
    std::copy(out.begin(), out.end(), dest);
    dest[out.size()] = 0;
  }
  return needed;
}

bool WriteEnvironmentVariable(const WChar* name, const WChar* value) {
  if (sim::detail::Fails("SetEnvironmentVariableW")) return false;
  if (value)
    sim::SetEnvironmentVariable(View(name), View(value));
  else
    sim::SetEnvironmentVariable(View(name), std::nullopt);
  return true;
}

const WChar* ProcessCommandLine() {
  sim::detail::Enter("GetCommandLineW");
  return sim::machine().commandLine.c_str();
}

void SleepFor(uint32_t milliseconds) {
  sim::detail::Enter("Sleep");
  sim::machine().sleeps.push_back(milliseconds);
}
}  // namespace platform
