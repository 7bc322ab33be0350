// The shell's "open", the HTML help viewer and GetProcAddress, simulated.
#include <string>

#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/shell_open.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_desktop_state.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"

namespace {
#include "platform/sim/sim_tables.inc"

// The one export the simulated libraries have: hhctrl.ocx's HtmlHelpW.
int htmlHelpEntry;

// A null pointer becomes empty text, so the records and checks below never read through it.
std::u16string Text(const WChar* s) { return s ? std::u16string(s) : std::u16string(); }

bool EndsWithNoCase(std::u16string_view s, std::u16string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (sim::detail::UpperCase(s[s.size() - tail.size() + i]) != sim::detail::UpperCase(tail[i])) return false;
  return true;
}

// ASCII always passes. Any other unit must appear among the 128 entries of the table for code page
// 1251, or of the 1252 table for every other page; otherwise CallHtmlHelp returns no window.
bool AnsiCanSpell(std::u16string_view text) {
  const char16_t* high = sim::machine().ansiCodePage == 1251 ? kCodePage1251High : kCodePage1252High;
  for (char16_t c : text) {
    if (c < 0x80) continue;
    bool found = false;
    for (int i = 0; i < 128 && !found; ++i) found = high[i] == c;
    if (!found) return false;
  }
  return true;
}
}  // namespace

namespace platform {
void* FindProcedure(ModuleHandle module, const char* name) {
  if (sim::detail::Fails("GetProcAddress")) return nullptr;
  const sim::Module* m = sim::FindModule(module);
  // Only HtmlHelpW of a module whose path ends in \hhctrl.ocx resolves. The address of
  // htmlHelpEntry serves as the entry point, and CallHtmlHelp recognises it by that address.
  if (m && EndsWithNoCase(m->path, u"\\hhctrl.ocx") && std::string(name) == "HtmlHelpW") return &htmlHelpEntry;
  SetLastErrorCode(win::kErrorProcNotFound);
  return nullptr;
}

intptr_t ShellOpen(WindowHandle owner, const WChar* verb, const WChar* file, const WChar* parameters,
                   const WChar* directory, int show) {
  if (sim::detail::Fails("ShellExecuteW")) return 2;  // SE_ERR_FNF
  auto& s = sim::desktop::state();
  // Every call is recorded, including failing ones, before the target is checked.
  s.shellOpens.push_back({owner, Text(verb), Text(file), Text(parameters), Text(directory), show});
  std::u16string target = Text(file);
  bool address = target.find(u"://") != std::u16string::npos;
  // Text containing "://" counts as an address and returns 42 with no file check; otherwise the
  // file must exist, or the call returns 2.
  return address || (!target.empty() && sim::PathExists(target)) ? 42 : 2;
}

WindowHandle CallHtmlHelp(void* entry, WindowHandle caller, const WChar* file, uint32_t command,
                          uintptr_t data) {
  sim::detail::Enter("HtmlHelpW");
  auto& s = sim::desktop::state();
  std::u16string text = Text(file);
  // Only the part before "::" is checked as the file. Without "::", find gives npos and substr
  // keeps the whole text.
  std::u16string helpFile = text.substr(0, text.find(u"::"));
  void* answer = nullptr;
  // A window handle comes back only when all four conditions hold; the call is recorded with its
  // answer either way.
  if (entry == &htmlHelpEntry && !s.helpViewerBroken && AnsiCanSpell(helpFile) && sim::PathExists(helpFile))
    answer = sim::desktop::NewHandle();
  s.helpCalls.push_back({caller, text, command, data, answer});
  return answer;
}
}  // namespace platform
