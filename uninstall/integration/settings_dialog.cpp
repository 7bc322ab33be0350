/*
 * Runs the integration settings dialog. It loads the saved options, lays the run's preset over
 * them and shows them as checkboxes; OK reads the boxes back, saves, applies and writes the
 * uninstall entry. SettingsDialogProc lets the common handler go first, then handles init and the
 * command ids. A click on the shell-extension box runs the read and the show in turn, which
 * updates which dependent boxes are enabled. The Windows 11 notice is remembered in file state
 * until ResetSettingsDialog.
 */
#include "integration/settings_dialog.h"

#include "common/strings.h"
#include "common/system_version.h"
#include "integration/associations.h"
#include "integration/uninstall_entry.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/dialogs.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/dialog_frame.h"
#include "runtime/message_box.h"
#include "runtime/process_resources.h"
#include "runtime/run_state.h"
#include "settings/registry_access.h"

namespace {
constexpr size_t kHelpTextCapacity = 4096;
// Associate[] takes the first 18 digits of a preset's "A" run; two more are read and ignored.
constexpr int kPresetDigits = 20;

// The Windows 11 notice about unticking the cascaded menu appears once per run.
bool CascadeNoticeShown = false;

// Any nonzero state, an indeterminate one too, counts as ticked.
bool Ticked(platform::WindowHandle dialog, int id) { return platform::ItemCheckState(dialog, id) != 0; }
void Tick(platform::WindowHandle dialog, int id, bool on) {
  platform::CheckItem(dialog, id, on ? win::kBstChecked : win::kBstUnchecked);
}

void SetHelpText(platform::WindowHandle dialog) {
  // The three spaces plus the space before the first string indent the first line by four, as the
  // "\r\n    " below does for the sixth string.
  WChar text[kHelpTextCapacity] = u"   ";
  for (uint32_t id = IDS_INSTHELP1; id <= IDS_INSTHELP5; ++id) {
    AppendText(text, u" ", kHelpTextCapacity);
    AppendText(text, GetString(id), kHelpTextCapacity);
  }
  AppendText(text, u"\r\n    ", kHelpTextCapacity);
  AppendText(text, GetString(IDS_INSTHELP6), kHelpTextCapacity);
  platform::SetItemText(dialog, IDC_SETUPHELPTEXT, text);
}

void InitDialog(platform::WindowHandle dialog) {
  SetHelpText(dialog);
  IntegrationOptions options;
  LoadIntegrationOptions(options);
  // Applied after loading, so a preset overrides only the options its letters name.
  ApplyPresetOptions(CurrentRun().PresetOptions, options);
  ShowOptionsInDialog(dialog, options);
  platform::BringToForeground(dialog);
  platform::SendWindowMessage(dialog, win::kWmSetIcon, win::kIconBig, reinterpret_cast<intptr_t>(Process().AppIcon));
  // The help text lies on the dialog's face colour.
  platform::SendItemMessage(dialog, IDC_SETUPHELPTEXT, win::kEmSetBkgndColor, 0,
                            intptr_t(platform::SystemColor(win::kColorBtnFace)));
  // Sent, not posted: silent mode confirms the loaded and preset options before the dialog waits
  // for any input.
  if (CurrentRun().SilentMode) platform::SendWindowMessage(dialog, win::kWmCommand, win::kIdOk, 0);
}

void Confirm(platform::WindowHandle dialog) {
  IntegrationOptions options;
  ReadOptionsFromDialog(dialog, options);
  // Saved before the apply: the choices stay when the apply fails for lack of rights.
  SaveIntegrationOptions(options);
  // Without the rights to apply them the choices are kept, but the installer must not take the
  // setup for done.
  if (!ApplyIntegration(options, Process().ProgramGroupPath, kPathCapacity)) CurrentRun().ExitCode = kExitFailed;
  DeleteValueHKCU(u"Interface\\Misc", u"RemShown");
  if (!CurrentRun().MsiMode) WriteUninstallEntry();
  // ".ace" is no longer offered: an association the archiver still holds goes back.
  AssociateExtension(u".ace", false, false, false, false);
  // A result of 1 keeps RunSettingsDialog from marking the run cancelled.
  platform::EndModalDialog(dialog, 1);
}

void CascadedClicked(platform::WindowHandle dialog) {
  // The click has already toggled the box, so unticked here means the user just cleared it.
  if (CascadeNoticeShown || !IsWindows11OrLater() || Ticked(dialog, IDC_SHELLCASCADED)) return;
  ShowMessage(dialog, GetString(IDS_SINGLETOPITEM), GetString(IDS_UNINSTTITLE), win::kMbIconInformation);
  CascadeNoticeShown = true;
}
}  // namespace

void ReadOptionsFromDialog(platform::WindowHandle dialog, IntegrationOptions& options) {
  // Associate[i] pairs with ExtensionGroups[i]; boxes are read whether or not they are enabled, so
  // a disabled box's tick is still saved.
  for (size_t i = 0; i < kExtensionGroupCount; ++i) options.Associate[i] = Ticked(dialog, ExtensionGroups[i].CheckBoxId);
  options.Desktop = Ticked(dialog, IDC_LINKDESKTOP);
  options.StartMenu = Ticked(dialog, IDC_LINKSTARTMENU);
  options.Programs = Ticked(dialog, IDC_LINKPROGRAMS);
  options.ShellExt = Ticked(dialog, IDC_SHELLEXT);
  options.CascadedMenu = Ticked(dialog, IDC_SHELLCASCADED);
  options.MenuIcons = Ticked(dialog, IDC_SHELLICONS);
  options.LegacyMenu = Ticked(dialog, IDC_SHELLLEGACYMENU);
}

void ShowOptionsInDialog(platform::WindowHandle dialog, const IntegrationOptions& options) {
  for (size_t i = 0; i < kExtensionGroupCount; ++i) Tick(dialog, ExtensionGroups[i].CheckBoxId, options.Associate[i]);
  Tick(dialog, IDC_LINKDESKTOP, options.Desktop);
  Tick(dialog, IDC_LINKSTARTMENU, options.StartMenu);
  Tick(dialog, IDC_LINKPROGRAMS, options.Programs);
  Tick(dialog, IDC_SHELLEXT, options.ShellExt);
  Tick(dialog, IDC_SHELLCASCADED, options.CascadedMenu);
  Tick(dialog, IDC_SHELLICONS, options.MenuIcons);
  Tick(dialog, IDC_SHELLLEGACYMENU, options.LegacyMenu);
  EnableDlgItem(dialog, IDC_SHELLCASCADED, options.ShellExt);
  EnableDlgItem(dialog, IDC_SHELLICONS, options.ShellExt);
  // Only Windows 11 has a context menu of its own beside the classic one.
  EnableDlgItem(dialog, IDC_SHELLLEGACYMENU, options.ShellExt && IsWindows11OrLater());
}

// Walks the ids from IDC_ASSOCNVX to IDC_ASSOC001 and skips ids with no control in the check. Any
// existing unticked box makes the toggle tick all of them; otherwise all are unticked.
void ToggleAllAssociations(platform::WindowHandle dialog) {
  bool tick = false;
  for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id)
    if (!Ticked(dialog, id) && platform::DialogItem(dialog, id)) {
      tick = true;
      break;
    }
  for (int id = IDC_ASSOCNVX; id <= IDC_ASSOC001; ++id) Tick(dialog, id, tick);
}

// Reads letter-digit pairs, case aside, with "1" as on and any other digit as off; unknown letters
// skip their pair and a lone final character is ignored. For example, "A101S0D1" sets Associate[0]
// and [2] on and [1] off, then ShellExt off and Desktop on.
void ApplyPresetOptions(const WChar* text, IntegrationOptions& options) {
  size_t i = 0;
  while (text[i] && text[i + 1]) {
    WChar letter = ToUpperChar(text[i]);
    if (letter == u'A') {
      ++i;
      // Digits past kExtensionGroupCount are consumed but set nothing; an "A" with no digits just
      // moves on by one.
      for (int k = 0; k < kPresetDigits && IsDecimalDigit(text[i]); ++k, ++i)
        if (size_t(k) < kExtensionGroupCount) options.Associate[k] = text[i] == u'1';
      continue;
    }
    bool on = text[i + 1] == u'1';
    switch (letter) {
      case u'C': options.CascadedMenu = on; break;
      case u'D': options.Desktop = on; break;
      case u'I': options.MenuIcons = on; break;
      case u'M': options.StartMenu = on; break;
      case u'P': options.Programs = on; break;
      case u'S': options.ShellExt = on; break;
      default: break;
    }
    i += 2;
  }
}

bool SettingsDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Whatever the common handler takes is not handled here.
  if (CommonDialogProc(dialog, message, wParam, lParam, u"SETUPDLG", u"HELPIntegrationSettings")) return true;
  if (message == win::kWmInitDialog) {
    InitDialog(dialog);
    return true;
  }
  if (message != win::kWmCommand) return false;
  // The low word of wParam is the control or command id.
  switch (int(wParam & 0xFFFF)) {
    case win::kIdOk: Confirm(dialog); break;
    case win::kIdCancel:
      CurrentRun().ExitCode = kExitCancelled;
      platform::EndModalDialog(dialog, 0);
      break;
    // A round trip through the boxes updates which dependent boxes are enabled.
    case IDC_SHELLEXT: {
      IntegrationOptions options;
      ReadOptionsFromDialog(dialog, options);
      ShowOptionsInDialog(dialog, options);
      break;
    }
    case IDC_SHELLCASCADED: CascadedClicked(dialog); break;
    case IDC_ASSOCALL: ToggleAllAssociations(dialog); break;
    case IDC_SETCONTEXTMENU:
      // The sub-dialog gets 1 or 0 as its init parameter, from the cascaded box.
      platform::RunModalDialog(Resources().ResourceInstance, u"SETUPCONTEXTITEMS", dialog, ContextItemsDialogProc,
                               Ticked(dialog, IDC_SHELLCASCADED) ? 1 : 0);
      break;
  }
  return true;
}

intptr_t RunSettingsDialog() {
  intptr_t result = platform::RunModalDialog(Resources().ResourceInstance, u"SETUPDLG", nullptr, SettingsDialogProc, 0);
  // A setup that could not even be shown did nothing: the installer must not take it for success.
  if (result < 0) CurrentRun().ExitCode = kExitCancelled;
  return result;
}

// Lets the next run show the Windows 11 notice again.
void ResetSettingsDialog() { CascadeNoticeShown = false; }
