#pragma once
// The run log that /log=<file> asks for: UTF-8 lines appended to the file, one per change the
// run makes and per failed call. Nothing is opened without it, and a log that cannot be opened
// or written changes nothing else: every entry point returns quietly.
#include <cstdint>
#include <initializer_list>

#include "platform/utf16.h"

// Opens the file for appending (made if missing); false, with no log, when it cannot be. A log
// already open is closed first.
bool OpenRunLog(const WChar* path);
void CloseRunLog();
bool RunLogOn();

// Lines written between HoldLogLines and ReleaseLogLines wait in memory until then: they are
// written when `keep` is true and dropped otherwise (for what a step will have done only if it
// succeeds). Holding does not nest.
void HoldLogLines();
void ReleaseLogLines(bool keep);

// One line: the fixed text `head` (ASCII), the parts in order (a null part is empty), then CR LF.
void LogLine(const char* head, std::initializer_list<const WChar*> parts = {});
// "failed: <call>, error <error>: <doing><parts...>"; an error above 0xFFFF (an HRESULT) in
// hexadecimal.
void LogFailure(const char* call, uint32_t error, const char* doing, std::initializer_list<const WChar*> parts = {});
// The decimal text of a number, for a line's parts.
struct LogNumber {
  WChar text[12];
  explicit LogNumber(uint32_t value);
};
