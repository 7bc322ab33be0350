#include "common/error_handler.h"

#include <cstdarg>

#include "common/format.h"
#include "common/strings.h"

namespace {
constexpr size_t kKeptMessages = 64;

std::vector<Message>& Sent() {
  static std::vector<Message> sent;
  return sent;
}

void Send(int code, const WChar* arg = nullptr) {
  auto& sent = Sent();
  if (sent.size() >= kKeptMessages) sent.erase(sent.begin());
  Message m;
  m.code = code;
  if (arg) m.args[0] = arg;
  sent.push_back(std::move(m));
}
}  // namespace

const std::vector<Message>& SentMessages() { return Sent(); }
void ResetMessageSink() { Sent().clear(); }

namespace ErrorHandler {
void Exit(int code) { throw static_cast<NVX_EXIT>(code); }

void MemoryError() {
  Send(kMessageOutOfMemory);
  Exit(NVX_EXIT_OUT_OF_MEMORY);
}

void ReportMessage(const WChar* format, ...) {
  WChar text[kMessageCapacity];
  va_list args;
  va_start(args, format);
  PrintFormattedV(text, kMessageCapacity, format, args);
  va_end(args);
  Send(kMessageText, text);
}

void CloseError(const WChar* fileName) { Send(kMessageCloseError, fileName); }
void SeekError(const WChar* fileName) { Send(kMessageSeekError, fileName); }
void ReadError(const WChar*, ReadErrorAnswer& answer) { answer.quit = true; }
void WriteError(const WChar*) {}
bool AskRetryWrite(const WChar*) { return false; }
void FileTooLarge(const WChar* fileName) { Send(kMessageFileTooLarge, fileName); }
}  // namespace ErrorHandler
