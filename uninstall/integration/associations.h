#pragma once
// The archiver's file associations, ProgIDs and App Paths entry, and the apply sequence that
// writes the whole integration.
#include <cstddef>

#include "integration/integration_options.h"
#include "platform/utf16.h"

// App Paths, shell extension, associations, ProgIDs, shortcuts. False, with nothing after that
// step applied, when HKLM (App Paths) or HKCR\Norvex cannot be written for lack of rights.
// groupPathOut receives the program group folder.
bool ApplyIntegration(const IntegrationOptions& options, WChar* groupPathOut, size_t capacity);
// False when HKLM refuses the write (no administrator rights).
bool RegisterAppPath();
// False when HKCR refuses the write. An icon someone set under a DefaultIcon key stays.
bool RegisterProgIds();
// Every extension of every group, with its group's flag; all-false gives every one back.
void AssociateAll(const IntegrationOptions& options);
// Takes the extension over (saving its prior state the first time) or gives it back to its
// former owner; an extension of another program is left alone when not associated.
void AssociateExtension(const WChar* extension, bool associate, bool shellExt, bool isNvxRow, bool isZipRow);
