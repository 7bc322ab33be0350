#pragma once
// The archiver's shortcuts: desktop, Start menu and the program group.
#include <cstddef>

#include "integration/integration_options.h"
#include "platform/utf16.h"

// Creates, updates or removes the shortcuts as the options say. groupPathOut (may be null)
// receives the program group folder; icon is the theme icon file, or null.
void CreateShortcuts(const IntegrationOptions& options, WChar* groupPathOut, size_t capacity, const WChar* icon);
bool WriteShellLink(bool loadExisting, const WChar* target, const WChar* linkFile, const WChar* workingFolder,
                    const WChar* description, const WChar* icon, const WChar* arguments);
bool GetShellFolder(WChar* out, size_t capacity, int csidl);
// Deletes a folder with all it holds; never through a junction or another reparse point.
void RemoveFolderTree(const WChar* path);
// Deletes the files of a folder that bear one of the names (a link as a link, folders never),
// then the folder when that leaves it empty; nothing when a link is on the way to the folder.
void RemoveNamedFilesAndFolder(const WChar* path, const WChar* const* names, size_t count);
