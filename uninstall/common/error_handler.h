#pragma once
// The process-wide error handler: receives the reports of the file layer and the readers, and ends
// a run that cannot go on by throwing NVX_EXIT. Reports go to the message sink, which this system
// keeps silent; tests can look at what was sent.
#include <string>
#include <vector>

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

// The sink shows and logs nothing; it keeps the last reports for tests (a bounded record).
const std::vector<Message>& SentMessages();
void ResetMessageSink();

struct ReadErrorAnswer {
  bool quit = false, retry = false, ignore = false;
};

namespace ErrorHandler {
[[noreturn]] void Exit(int code);
[[noreturn]] void MemoryError();
void ReportMessage(const WChar* format, ...);
void CloseError(const WChar* fileName);
void SeekError(const WChar* fileName);
void ReadError(const WChar* fileName, ReadErrorAnswer& answer);
void WriteError(const WChar* fileName);
bool AskRetryWrite(const WChar* fileName);
void FileTooLarge(const WChar* fileName);
}  // namespace ErrorHandler
