/*
 * Shows the translated switch help in an information box with the uninstaller's title.
 */
#include "app/switch_help.h"

#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/win_constants.h"
#include "runtime/message_box.h"

void ShowSwitchHelp() {
  ShowMessage(nullptr, GetString(IDS_SWITCHHELP), GetString(IDS_UNINSTTITLE), win::kMbIconInformation);
}
