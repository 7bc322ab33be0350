#pragma once
// Cached answers about the running system.
#include <cstdint>

uint32_t WinNtVersion();  // major * 256 + minor on NT; never 0
bool IsWow64();           // the 32-bit program runs on 64-bit Windows
bool IsWindows11OrLater();
bool OsNameMentionsWindows10();  // the WMI query, made on every call

// Forgets every cached answer, as in a new process.
void ResetSystemVersionCache();
