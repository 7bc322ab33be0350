// "SETUPCONTEXTITEMS": which items the archiver's context menus offer, stored for the shell
// extension to read.
#include "common/system_version.h"
#include "integration/settings_dialog.h"
#include "lang/dialog_localisation.h"
#include "platform/dialogs.h"
#include "platform/win_constants.h"
#include "res/dialog_ids.h"
#include "runtime/dialog_frame.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"

namespace {
constexpr const WChar* kMenuItemsKey = u"Setup\\MenuItems";
constexpr const WChar* kTopMenuItemsKey = u"Setup\\TopMenuItems";
constexpr size_t kMasksCapacity = 1024;

// One check box of the context-menu dialog: its value name under Setup\MenuItems, its control id,
// the value used when none is stored, and whether it is hidden in top-items mode.
struct MenuItem {
  const WChar* Name;
  int Id;
  uint32_t Default;
  bool SubmenuOnly;
};

// Also the order of saving.
constexpr MenuItem ContextMenuItems[] = {
    {u"ExtrTo", IDC_CONTEXTEXTRACTTO, 1, true},
    {u"ExtrHere", IDC_CONTEXTEXTRACTHERE, 1, true},
    {u"Extr", IDC_CONTEXTEXTRACT, 1, true},
    {u"ExtrSep", IDC_CONTEXTEXTRACTSEPARATE, 1, true},
    {u"OpenSFX", IDC_CONTEXTOPENSFX, 1, true},
    {u"OpenArc", IDC_CONTEXTOPENARC, 1, true},
    {u"AddTo", IDC_CONTEXTADD, 1, true},
    {u"AddArc", IDC_CONTEXTADDARC, 1, true},
    {u"EmailArc", IDC_CONTEXTEMAILARC, 1, true},
    {u"EmailOpt", IDC_CONTEXTEMAILARCOPT, 1, true},
    {u"Test", IDC_CONTEXTTEST, 0, true},
    {u"Convert", IDC_CONTEXTCONVERT, 0, true},
    {u"NewNVX", IDC_CONTEXTNEWNVX, 1, false},
    {u"NewZIP", IDC_CONTEXTNEWZIP, 1, false},
    {u"SFXLocal", IDC_CONTEXTSFXLOCAL, 1, false},
    {u"SFXNetwork", IDC_CONTEXTSFXNETWORK, 1, false},
    {u"SFXOther", IDC_CONTEXTSFXOTHER, 1, false},
    {u"DragAdd", IDC_CONTEXTDRAGADD, 1, false},
    {u"DragExtr", IDC_CONTEXTDRAGEXTRACT, 1, false},
};

// A top-level menu item stored under Setup\TopMenuItems; items of one Group sit next to each other
// in the table, which the skip in InitDialog relies on.
struct TopItem {
  const WChar* Name;
  int Id;
  uint32_t Default;
  int Group;  // at most one item of a group is offered ticked
};

constexpr TopItem TopMenuItems[] = {
    {u"Extr", IDC_CONTEXTTOPEXTRACT, 1, 0},
    {u"ExtrTo", IDC_CONTEXTTOPEXTRACTTO, 0, 0},
    {u"ExtrHere", IDC_CONTEXTTOPEXTRACTHERE, 0, 0},
    {u"ExtrSep", IDC_CONTEXTTOPEXTRACTSEPARATE, 1, 1},
    {u"AddArc", IDC_CONTEXTTOPADDARC, 1, 2},
    {u"AddTo", IDC_CONTEXTTOPADD, 0, 2},
};

// Top-level items are offered on Windows 11 when the items are not in a submenu.
bool TopItemsMode = false;

void Tick(platform::WindowHandle dialog, int id, bool on) {
  platform::CheckItem(dialog, id, on ? win::kBstChecked : win::kBstUnchecked);
}
uint32_t State(platform::WindowHandle dialog, int id) { return platform::ItemCheckState(dialog, id) ? 1 : 0; }

void InitDialog(platform::WindowHandle dialog, intptr_t cascaded) {
  // cascaded is the init parameter; zero means the items are not in a submenu.
  TopItemsMode = cascaded == 0 && IsWindows11OrLater();
  if (!TopItemsMode) {
    // Outside top-items mode the top boxes are hidden, and their stored values are left untouched,
    // since Confirm then writes none of them.
    for (const TopItem& item : TopMenuItems) ShowDlgItem(dialog, item.Id, false);
  } else {
    for (const MenuItem& item : ContextMenuItems)
      if (item.SubmenuOnly) ShowDlgItem(dialog, item.Id, false);
    // Example: when stored Extr is 1, lastGroup becomes 0, so ExtrTo and ExtrHere are skipped and
    // not ticked here; when Extr is 0, ExtrTo is read next.
    int lastGroup = -1;
    for (const TopItem& item : TopMenuItems) {
      if (item.Group == lastGroup) continue;
      bool on = ReadDwordHKCU(kTopMenuItemsKey, item.Name, item.Default) != 0;
      Tick(dialog, item.Id, on);
      if (on) lastGroup = item.Group;
    }
  }
  // Hidden boxes too: OK writes them back as they were.
  for (const MenuItem& item : ContextMenuItems)
    Tick(dialog, item.Id, ReadDwordHKCU(kMenuItemsKey, item.Name, item.Default) != 0);
  WChar masks[kMasksCapacity];
  // The AlwaysArc text defaults to *.iso when none is stored.
  ReadStringHKCU(kMenuItemsKey, u"AlwaysArc", masks, u"*.iso", kMasksCapacity);
  platform::SetItemText(dialog, IDC_CONTEXTALWAYSARC, masks);
  KeepLeftToRight(platform::DialogItem(dialog, IDC_CONTEXTALWAYSARC));
}

// A top item ticked unticks the others of its group: what OK stores is then what the dialog
// shows, and shows again next time.
void KeepOneOfGroup(platform::WindowHandle dialog, int id) {
  for (const TopItem& ticked : TopMenuItems) {
    // Only a click that left the box ticked clears the others of its group; unticking leaves the
    // group alone.
    if (ticked.Id != id || !State(dialog, id)) continue;
    for (const TopItem& other : TopMenuItems)
      if (other.Group == ticked.Group && other.Id != id) Tick(dialog, other.Id, false);
  }
}

void Confirm(platform::WindowHandle dialog) {
  // Every context box is written in table order, hidden ones included.
  for (const MenuItem& item : ContextMenuItems) WriteDwordHKCU(kMenuItemsKey, item.Name, State(dialog, item.Id));
  // Top items are written only in top-items mode, so values saved from the other mode survive.
  if (TopItemsMode)
    for (const TopItem& item : TopMenuItems) WriteDwordHKCU(kTopMenuItemsKey, item.Name, State(dialog, item.Id));
  // Zeroed so that the stored text is empty if nothing is copied in.
  WChar masks[kMasksCapacity] = {};
  platform::GetItemText(dialog, IDC_CONTEXTALWAYSARC, masks, int(kMasksCapacity));
  WriteStringHKCU(kMenuItemsKey, u"AlwaysArc", masks);
  SaveSettingsFile();  // a settings file in use is current at once, not only at exit
  platform::EndModalDialog(dialog, 1);
}
}  // namespace

bool ContextItemsDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Messages the common handler takes, and any help message, end here as handled.
  if (CommonDialogProc(dialog, message, wParam, lParam, u"SETUPCONTEXTITEMS", u"HELPContextItems") ||
      message == win::kWmHelp)
    return true;
  if (message == win::kWmInitDialog) {
    InitDialog(dialog, lParam);
    return true;
  }
  if (message != win::kWmCommand) return false;
  // The low word of wParam is the control id; the high word is the notification code.
  switch (int(wParam & 0xFFFF)) {
    case win::kIdOk: Confirm(dialog); return true;
    case win::kIdCancel: platform::EndModalDialog(dialog, 0); return true;
  }
  // Any other click in top-items mode, even on a context box, goes through KeepOneOfGroup, which
  // ignores ids not in TopMenuItems; false lets default handling continue.
  if (TopItemsMode && (wParam >> 16) == win::kBnClicked) KeepOneOfGroup(dialog, int(wParam & 0xFFFF));
  return false;
}
