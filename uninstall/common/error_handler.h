#pragma once
// The process-wide error handler: receives the reports of the file layer and the readers, and ends
// a run that cannot go on. The exit unwinds nothing: it runs the exit steps (the release at the
// end of a run) and ends the process with the code, wherever it is called, also inside a callback
// of Windows. Reports go to the message sink, which this system keeps silent; tests can look at
// what was sent.
#include <span>
#include <string>

#include "platform/utf16.h"

enum NVX_EXIT : int { NVX_EXIT_OUT_OF_MEMORY = 8 };

enum MessageCode : int {
  kMessageText = 1,
  kMessageOutOfMemory = 7,
  kMessageCloseError = 10,
  kMessageSeekError = 11,
  kMessageFileTooLarge = 73,
};

struct Message {
  int code = 0;
  std::u16string args[8];
};

// The sink shows and logs nothing; it keeps the last reports for tests (a bounded record, held
// in place, so that a report without arguments allocates nothing).
std::span<const Message> SentMessages();
void ResetMessageSink();

struct ReadErrorAnswer {
  bool quit = false, retry = false, ignore = false;
};

namespace ErrorHandler {
// What must still happen when the run ends early (null: nothing). They run once: an exit from
// within them ends the process at once.
void SetExitSteps(void (*steps)());
// No exit steps, none run yet: as in a new process.
void ResetExit();
[[noreturn]] void Exit(int code);
[[noreturn]] void MemoryError();
// Message 7 alone, for the one place that carries on without the memory it wanted.
void ReportOutOfMemory();
void ReportMessage(const WChar* format, ...);
void CloseError(const WChar* fileName);
void SeekError(const WChar* fileName);
void ReadError(const WChar* fileName, ReadErrorAnswer& answer);
void WriteError(const WChar* fileName);
bool AskRetryWrite(const WChar* fileName);
void FileTooLarge(const WChar* fileName);
}  // namespace ErrorHandler
