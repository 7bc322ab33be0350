#pragma once
// The HTML help viewer: pages of "norvex.chm", shown through hhctrl.ocx.
#include "platform/utf16.h"
#include "platform/windowing.h"

// Shows the page "/html/<topic>.htm", or the table of contents when topic is null. The window
// belongs to the desktop; null when nothing could be shown.
platform::WindowHandle OpenHelp(const WChar* topic);

// Forgets the viewer's state, as in a new process.
void ResetHelpViewer();
