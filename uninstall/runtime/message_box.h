#pragma once
#include <cstdint>

#include "platform/message_box.h"
#include "platform/utf16.h"

// The one message-box wrapper: adds the right-to-left flags when the language reads right to left.
int ShowMessage(platform::WindowHandle owner, const WChar* text, const WChar* caption, uint32_t flags);
