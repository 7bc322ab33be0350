/*
 * Each message box shown through ShowMessage gets the right-alignment and right-to-left reading
 * flags when the current language reads right to left; ShowMessage answers the box's button id.
 */
#include "runtime/message_box.h"

#include "lang/string_lookup.h"
#include "platform/win_constants.h"

int ShowMessage(platform::WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags) {
  if (IsRightToLeft()) flags |= win::kMbRight | win::kMbRtlReading;
  return platform::ShowMessageBox(owner, text, caption, flags);
}
