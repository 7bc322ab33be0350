#pragma once
// The integration settings dialog "SETUPDLG", run modally with no owner, and the context-menu
// items dialog "SETUPCONTEXTITEMS" it opens.
#include <cstdint>

#include "integration/integration_options.h"
#include "platform/utf16.h"
#include "platform/windowing.h"

// 1 when the user confirmed and the integration was applied, 0 when cancelled, -1 when the
// dialog could not be shown.
intptr_t RunSettingsDialog();

bool SettingsDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// lParam at WM_INITDIALOG: 1 when the settings dialog's cascaded-menu box is ticked, else 0.
bool ContextItemsDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

void ReadOptionsFromDialog(platform::WindowHandle dialog, IntegrationOptions& options);
// Sets every box, then enables the shell boxes that depend on ShellExt (and on Windows 11).
void ShowOptionsInDialog(platform::WindowHandle dialog, const IntegrationOptions& options);
// Ticks every association box when one of them is unticked, else unticks them all.
void ToggleAllAssociations(platform::WindowHandle dialog);
// The "/init" preset: letter and value pairs ("A" takes a run of digits) over loaded options.
void ApplyPresetOptions(const WChar* text, IntegrationOptions& options);

// Forgets that the single-top-item notice was shown, as in a new process.
void ResetSettingsDialog();
