// Shows one of the product's dialogs from the product's own resources, as setup would show it, and
// holds it open for a screenshot: "ready" (holding the dialog's screen rectangle) appears in the
// output folder once the dialog is painted, and the dialog closes when "done" appears there.
//
//   dialog_gallery.exe <SETUPDLG|SETUPCONTEXTITEMS|DONEDLG> <output folder> [--rtl] [--top]
//                      [--language <file>]
//
// The settings and context-items dialogs are shown through previews that fill them as their own
// procedures will; the completion dialog is the real one.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/completion_dialog.h"
#include "lang/dialog_localisation.h"
#include "lang/language_file.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/process.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/dialog_frame.h"
#include "runtime/process_resources.h"
#include "runtime/system_libraries.h"

namespace {
// Set from the second argument before the dialog runs; Gallery builds the ready and done paths
// from it with a backslash.
std::wstring outputFolder;
// Set by --top; ContextItemsPreview then shows the top-level item group and hides the classic one.
bool topItems = false;
// Chosen from the dialog name in wmain before the dialog runs; Gallery forwards every message it
// does not consume to it.
platform::DialogProc shown = nullptr;
// Counts ticks of Gallery's 150 ms timer: the fourth (about 600 ms) writes the rectangle, and past
// 400 (about 60 s) the dialog ends even without done.
int ticks = 0;

HWND Window(platform::WindowHandle w) { return static_cast<HWND>(w); }
// Any attributes at all count as present, so a folder named done also ends the dialog.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Tick(platform::WindowHandle dialog, int id, bool on) {
  platform::CheckItem(dialog, id, on ? win::kBstChecked : win::kBstUnchecked);
}

bool SettingsPreview(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Messages the shared procedure handles stop here; only initialisation is filled in below.
  if (CommonDialogProc(dialog, message, wParam, lParam, u"SETUPDLG", u"HELPIntegrationSettings")) return true;
  if (message != win::kWmInitDialog) return false;
  std::u16string help = u"  ";
  // Relies on IDS_INSTHELP1..5 being consecutive: the text becomes two spaces, then each of the
  // five strings after one space, then a line break and four spaces before IDS_INSTHELP6.
  for (uint32_t id = IDS_INSTHELP1; id <= IDS_INSTHELP5; ++id) help += std::u16string(u" ") + GetString(id);
  help += u"\r\n    ";
  help += GetString(IDS_INSTHELP6);
  platform::SetItemText(dialog, IDC_SETUPHELPTEXT, help.c_str());
  // Walks the association boxes as a consecutive id range and ticks all but JAR and ISO.
  for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id)
    Tick(dialog, id, id != IDC_ASSOCJAR && id != IDC_ASSOCISO);
  for (int id : {IDC_LINKPROGRAMS, IDC_SHELLEXT, IDC_SHELLCASCADED, IDC_SHELLICONS}) Tick(dialog, id, true);
  EnableDlgItem(dialog, IDC_SHELLLEGACYMENU, false);
  // Uses the icon wmain loads before it runs the dialog.
  platform::SendWindowMessage(dialog, win::kWmSetIcon, win::kIconBig, reinterpret_cast<intptr_t>(Process().AppIcon));
  platform::SendItemMessage(dialog, IDC_SETUPHELPTEXT, win::kEmSetBkgndColor, 0,
                            intptr_t(platform::SystemColor(win::kColorBtnFace)));
  return true;
}

bool ContextItemsPreview(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (CommonDialogProc(dialog, message, wParam, lParam, u"SETUPCONTEXTITEMS", u"HELPContextItems")) return true;
  // Help requests the shared procedure leaves are consumed here, so the preview does nothing on
  // them.
  if (message == win::kWmHelp) return true;
  if (message != win::kWmInitDialog) return false;
  // Classic items are all ticked but Test and Convert and are hidden under --top; the top-level
  // loop below hides its items in the opposite case, so exactly one group shows.
  for (int id = IDC_CONTEXTEXTRACTTO; id <= IDC_CONTEXTCONVERT; ++id) {
    Tick(dialog, id, id != IDC_CONTEXTTEST && id != IDC_CONTEXTCONVERT);
    if (topItems) ShowDlgItem(dialog, id, false);
  }
  for (int id = IDC_CONTEXTTOPEXTRACT; id <= IDC_CONTEXTTOPADD; ++id) {
    // Only the three ids named here are ticked in the top-level group.
    Tick(dialog, id, id == IDC_CONTEXTTOPEXTRACT || id == IDC_CONTEXTTOPEXTRACTSEPARATE || id == IDC_CONTEXTTOPADDARC);
    if (!topItems) ShowDlgItem(dialog, id, false);
  }
  for (int id = IDC_CONTEXTNEWNVX; id <= IDC_CONTEXTSFXOTHER; ++id) Tick(dialog, id, true);
  platform::SetItemText(dialog, IDC_CONTEXTALWAYSARC, u"*.iso");
  // Keeps the *.iso pattern reading left to right even when --rtl mirrors the dialog.
  KeepLeftToRight(platform::DialogItem(dialog, IDC_CONTEXTALWAYSARC));
  return true;
}

// Holds the dialog open until the screenshot has been taken.
bool Gallery(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // No return here, so the initialisation also reaches the shown procedure at the end.
  if (message == win::kWmInitDialog) SetTimer(Window(dialog), 1, 150, nullptr);
  if (message == WM_TIMER) {
    if (++ticks == 4) {
      RECT r;
      GetWindowRect(Window(dialog), &r);
      // Written under a temporary name and then renamed, so whoever watches for ready never reads
      // it half written; the four numbers are left, top, width and height.
      FILE* f = _wfopen((outputFolder + L"\\ready.tmp").c_str(), L"w");
      std::fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
      std::fclose(f);
      MoveFileW((outputFolder + L"\\ready.tmp").c_str(), (outputFolder + L"\\ready").c_str());
    }
    // Checked on every tick, before the fourth as well as after it.
    if (Exists(outputFolder + L"\\done") || ticks > 400) EndDialog(Window(dialog), 0);
    return true;
  }
  return shown(dialog, message, wParam, lParam);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    // Exit code 2 marks a usage error, apart from 1 for a failed dialog.
    std::fprintf(stderr, "usage: dialog_gallery <dialog> <output folder> [--rtl] [--top] [--language <file>]\n");
    return 2;
  }
  std::wstring dialog = argv[1];
  outputFolder = argv[2];
  HMODULE self = GetModuleHandleW(nullptr);
  // Both resource handles point at this executable, so templates and strings load from its own
  // resources.
  Resources().ExeInstance = Resources().ResourceInstance = self;
  for (int i = 3; i < argc; ++i) {
    std::wstring a = argv[i];
    // Options are read in order; unknown ones are ignored, and --language without a following file
    // name is skipped.
    if (a == L"--rtl") {
      Language().SetRightToLeft();
      platform::SetDefaultLayoutRightToLeft();
    } else if (a == L"--top") {
      topItems = true;
    } else if (a == L"--language" && i + 1 < argc) {
      Language().Load(reinterpret_cast<const WChar*>(argv[++i]));
      // As the tool's start-up does: a language that reads right to left mirrors every window.
      if (Language().IsRightToLeft()) platform::SetDefaultLayoutRightToLeft();
    }
  }
  platform::OleStart();
  // Loaded before the dialog is created, since the settings help text receives a rich-edit
  // message.
  LoadSystemLibrary(u"riched20.dll");
  Process().AppIcon = platform::LoadIconResource(self, u"NVXICON");
  Process().BoldFont = platform::CreateFontOf(ScaleByDpi(-12), win::kFwBold, u"MS Shell Dlg");
  // Both results are ignored; an existing folder is simply made current.
  CreateDirectoryW(L"C:\\Program Files (x86)\\Norvex", nullptr);
  SetCurrentDirectoryW(L"C:\\Program Files (x86)\\Norvex");
  // Any name but the two previews selects the real completion procedure, and the same name is
  // loaded as the template.
  shown = dialog == L"SETUPDLG" ? SettingsPreview : dialog == L"SETUPCONTEXTITEMS" ? ContextItemsPreview
                                                                                 : CompletionDialogProc;
  intptr_t result = platform::RunModalDialog(self, reinterpret_cast<const WChar*>(dialog.c_str()), nullptr, Gallery, 0);
  // Gallery ends the dialog with 0, so a normal run exits 0; only a negative result from the modal
  // call gives 1.
  return result < 0 ? 1 : 0;
}
