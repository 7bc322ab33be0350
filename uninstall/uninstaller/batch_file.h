#pragma once
// The self-removal batch file "Uninstall_Nvx.Bat": after the process has ended, the command
// interpreter deletes the executable and the installation folder, and then the batch file.
#include <cstddef>
#include <cstdio>

#include "common/strings.h"
#include "platform/utf16.h"

constexpr WChar kBatchFileName[] = u"Uninstall_Nvx.Bat";

// Room for a path as a batch line holds it: every '%' may be doubled.
constexpr size_t kBatchPathCapacity = 2 * kPathCapacity;

// cmd.exe reads a batch file in the console's (OEM) code page and takes '%' for the start of a
// variable. A path is written in its short (8.3) form when that page cannot hold the long one,
// and with each '%' doubled, so that cmd.exe reads back the path meant.
void MakeBatchPath(const WChar* path, WChar* out, size_t capacity);

// One line, converted to the console's code page, written without a terminator. A line whose
// buffer cannot be had is left out.
void WriteBatchLine(std::FILE* batch, const WChar* line);

// The lines of the batch file, in order: wait for this process to end (the executable run with
// /wait), five tries at deleting the executable and removing its folder, the label "done", the
// warning when the executable is still there (unless silent), and the batch file's own deletion.
// exe, folder and batch are the plain paths; each is written as MakeBatchPath gives it.
void WriteSelfRemovalLines(std::FILE* batch, const WChar* exe, const WChar* folder, const WChar* batchPath,
                           bool silent);
