#pragma once
// The simulated desktop, for tests: dialog templates, the windows of modal dialogs and their
// controls, a user who answers them, and what was handed to the shell and the help viewer.
//
// The model is that of the Wine test machine at 96, 120 and 144 DPI (measured, and held to it by
// the contract suite): a 1280 x 1024 screen without a taskbar, dialogs in "MS Shell Dlg" 8 with
// the dialog base units, caption heights and frames Wine gives them, the styles windres writes
// and the dialog manager adds, controls created in template order (which is their Z order and
// tab order), mirrored children in a dialog that has WS_EX_LAYOUTRTL when they are created.
// A modal dialog receives WM_SETFONT (when its template names a font) and WM_INITDIALOG, then
// what its own code and the user send or post; activation and painting are not modelled.
// A dialog with a "RichEdit20W" control cannot be created unless riched20.dll is loaded.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace sim {
using platform::Rect;

// One control of a dialog template, as the resource compiler stores it.
struct ControlTemplate {
  std::u16string className;  // "Button", "Static", "Edit", "ComboBox", "ListBox" or as written
  std::u16string text;
  int id = 0;
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  std::u16string name;
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  int pointSize = 0;
  std::u16string face;
  std::vector<ControlTemplate> controls;
};

// Reads resource scripts in the subset that the product's dialogs use: "#define NAME value"
// lines, comments, and DIALOGEX blocks with STYLE, EXSTYLE, CAPTION, FONT and the statements
// AUTOCHECKBOX, AUTORADIOBUTTON, CHECKBOX, RADIOBUTTON, PUSHBUTTON, DEFPUSHBUTTON, GROUPBOX,
// LTEXT, CTEXT, RTEXT, EDITTEXT, COMBOBOX, LISTBOX, ICON and CONTROL, with the default and base
// styles of windres. Definitions carry over from one script to the next. Anything else throws
// std::runtime_error naming the script line.
std::vector<DialogTemplate> ParseDialogScripts(const std::vector<std::string_view>& scripts);
// Makes dialogs available to every module that lists them among its resources (type 5, by
// name). The simulated screen knows "MS Shell Dlg" 8 only: other fonts throw.
void AddDialogTemplates(const std::vector<DialogTemplate>& templates);
void AddDialogScripts(const std::vector<std::string_view>& scripts);  // parsed, then added
const DialogTemplate* FindDialogTemplate(std::u16string_view name);

// A window: a dialog or one of its controls.
struct Window {
  void* handle = nullptr;
  void* parent = nullptr;  // the dialog of a control
  void* owner = nullptr;   // the owner of a dialog
  std::u16string className, text;
  int id = 0;
  uint32_t style = 0, exStyle = 0;
  Rect rect;                    // screen coordinates
  std::vector<void*> children;  // Z order, top first
  bool destroyed = false;
  // Controls.
  uint32_t check = 0;            // buttons
  void* font = nullptr;          // WM_SETFONT
  int listHeight = 0;            // the drop-down list of a combo box
  std::optional<uint32_t> background;  // EM_SETBKGNDCOLOR of a rich-edit control
  // Dialogs.
  std::u16string templateName;
  platform::DialogProc procedure = nullptr;
  Rect frame;                    // distances from the window's edges to its client area
  int baseX = 0, baseY = 0;      // dialog base units
  void* bigIcon = nullptr;
  void* smallIcon = nullptr;
  void* dialogFont = nullptr;

  bool Visible() const;
  bool Enabled() const;
};

struct Message {
  void* window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// What a simulated F1 hands over with WM_HELP (a HELPINFO).
struct HelpInfo {
  uint32_t cbSize = 28;
  int contextType = 1;  // HELPINFO_WINDOW
  int controlId = 0;
  void* item = nullptr;
  uintptr_t contextId = 0;
  int32_t x = 0, y = 0;
};

// One modal dialog, from RunModalDialog until it returned.
struct DialogRun {
  std::u16string name;
  void* window = nullptr;  // null when the dialog could not be created
  void* owner = nullptr;
  intptr_t initParam = 0;
  bool seen = false;       // shown to the user: not ended during its set-up
  bool ended = false;      // by EndDialog
  bool abandoned = false;  // still open when the user had nothing more to do
  intptr_t result = 0;
  std::vector<Message> received;  // messages that reached the dialog's procedure, in order
};

// The user in front of a dialog; every action is followed by the messages it posted.
class DialogUser {
 public:
  explicit DialogUser(void* dialog) : dialog_(dialog) {}
  void* Dialog() const { return dialog_; }
  // A mouse click on a button: an automatic check box or radio button changes its state first,
  // then the dialog gets WM_COMMAND with BN_CLICKED. False, with nothing sent, when the control
  // is missing, hidden or disabled.
  bool Click(int id);
  // F1: WM_HELP about the control that has the focus.
  void PressF1();
  // Escape: WM_COMMAND with IDCANCEL, whether the dialog has such a button or not.
  void PressEscape();
  // Enter: WM_COMMAND for the push button with the focus, else the default push button.
  void PressEnter();
  // The close box of the title bar: WM_CLOSE, which the dialog manager turns into IDCANCEL.
  void CloseBox();
  // Replaces an edit control's text as typing would: WM_COMMAND with EN_CHANGE follows.
  bool Type(int id, std::u16string_view text);
  bool Ended() const;

 private:
  void* dialog_;
};
using DialogScript = std::function<void(DialogUser&)>;

// The next dialog of that name runs this script once it is shown; a dialog without one is closed
// with its close box. A dialog the script leaves open is abandoned: RunModalDialog answers 0.
void OnDialog(std::u16string_view name, DialogScript script);

const std::vector<DialogRun>& DialogRuns();
const DialogRun* LastDialogRun(std::u16string_view name);
Window* FindWindow(void* handle);
Window* DialogControl(void* dialog, int id);  // null when the dialog has no such control
void* FocusedWindow();
// Every message sent or posted to a window, in order (the dialog's own procedure included).
const std::vector<Message>& SentMessages();

// What ShellExecuteW and HtmlHelpW were asked.
struct ShellOpenCall {
  void* owner;
  std::u16string verb, file, parameters, directory;
  int show;
};
struct HelpCall {
  void* caller;
  std::u16string file;
  uint32_t command;
  uintptr_t data;
  void* answer;
};
const std::vector<ShellOpenCall>& ShellOpens();
const std::vector<HelpCall>& HelpCalls();
// HtmlHelpW opens a help file that exists and whose path the ANSI code page can spell (the
// viewer takes 8-bit paths); anything else fails. This makes it fail for every path as well.
void SetHelpViewerBroken(bool broken);
}  // namespace sim
