/*
 * Shows pages of the help file through HtmlHelpW, reached by loading hhctrl.ocx from the system
 * folder on first use. One static HelpViewer holds the library, the entry point, the located file
 * path, the last window shown and whether the one retry is spent; ResetHelpViewer clears it all.
 * When nothing is shown and the path cannot be spelled in the ANSI code page, the file is located
 * again from the executable's short path and the call repeats once.
 */
#include "runtime/help_viewer.h"

#include <string_view>

#include "common/exe_path.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/strings.h"
#include "lang/language_sources.h"
#include "platform/modules.h"
#include "platform/path_queries.h"
#include "platform/shell_open.h"
#include "platform/win_constants.h"
#include "runtime/system_libraries.h"

namespace {
constexpr size_t kTopicCapacity = 2098;

struct HelpViewer {
  platform::ModuleHandle library = nullptr;
  void* entry = nullptr;  // HtmlHelpW
  WChar path[kPathCapacity] = {};
  platform::WindowHandle lastWindow = nullptr;
  // Set by the first failed show, so the short-path retry happens at most once per process, or
  // once per ResetHelpViewer.
  bool retryUsed = false;
};

HelpViewer& Viewer() {
  static HelpViewer viewer;
  return viewer;
}

// "norvex.chm" beside the executable whose path is given, or in the language folder.
void LocateHelpFile(WChar* exePath) {
  ReplaceName(exePath, u"norvex.chm", kPathCapacity);
  FindDocumentInLanguageFolder(exePath, Viewer().path, kPathCapacity);
}

// True when the ANSI code page cannot spell the path: the viewer takes 8-bit paths.
bool NeedsShortPath(const WChar* path) {
  char ansi[kPathCapacity];
  WChar back[kPathCapacity];
  // The text goes to the ANSI code page and back: a character the code page lacks comes back
  // changed, so the two strings differ.
  WideToAnsi(path, ansi, kPathCapacity);
  AnsiToWide(ansi, back, kPathCapacity);
  return std::u16string_view(path) != std::u16string_view(back);
}
}  // namespace

platform::WindowHandle OpenHelp(const WChar* topic) {
  HelpViewer& v = Viewer();
  if (!v.library) v.library = LoadSystemLibrary(u"hhctrl.ocx");
  if (!v.entry) {
    // A failed load leaves library null, so the next call tries to load it again.
    if (!v.library) return nullptr;
    v.entry = platform::FindProcedure(v.library, "HtmlHelpW");
    WChar exePath[kPathCapacity];
    GetExePath(exePath, kPathCapacity);
    // The help file is located once, when the entry point is first looked up, even if that lookup
    // fails.
    LocateHelpFile(exePath);
    if (!v.entry) return nullptr;
  }
  platform::WindowHandle window;
  if (topic) {
    WChar page[kTopicCapacity];
    // With topic "remove", this asks for "<path>::/html/remove.htm".
    FormatString(page, kTopicCapacity, u"%s::/html/%s.htm", v.path, topic);
    window = platform::CallHtmlHelp(v.entry, platform::DesktopWindow(), page, win::kHhDisplayTopic, 0);
  } else {
    window = platform::CallHtmlHelp(v.entry, platform::DesktopWindow(), v.path, win::kHhDisplayToc, 0);
  }
  if (window) {
    v.lastWindow = window;
    return window;
  }
  // retryUsed is set before the retry, so a second failure in the recursive call below returns
  // null instead of looping.
  if (v.retryUsed) return nullptr;
  v.retryUsed = true;
  if (!NeedsShortPath(v.path)) return nullptr;
  WChar exePath[kPathCapacity];
  GetExePath(exePath, kPathCapacity);
  WChar shortPath[kPathCapacity];
  uint32_t length = platform::ShortPathName(exePath, shortPath, kPathCapacity);
  // The long path is kept when the short name is unavailable or does not fit.
  if (length > 0 && length < kPathCapacity) CopyText(exePath, shortPath, kPathCapacity);
  LocateHelpFile(exePath);
  return OpenHelp(topic);
}

void ResetHelpViewer() { Viewer() = HelpViewer{}; }
