/*
 * Keeps the last 16 reports in a sink built in place, and ends runs through Exit, which runs the
 * exit steps once before ending the process. Read errors answer quit; write errors are never
 * retried.
 */
#include "common/error_handler.h"

#include <array>
#include <cstdarg>
#include <new>
#include <utility>

#include "common/format.h"
#include "common/strings.h"
#include "platform/process.h"
#include "platform/program.h"

namespace {
constexpr size_t kKeptMessages = 16;

struct Sink {
  std::array<Message, kKeptMessages> kept;
  size_t count = 0;
};
// Made in place on first use: in zeroed storage rather than as an initialised image in the
// executable.
alignas(Sink) unsigned char sinkStorage[sizeof(Sink)];
Sink* sink = nullptr;
Sink& TheSink() {
  // The sink is built with placement new on first use and is never destroyed.
  if (!sink) sink = new (sinkStorage) Sink;
  return *sink;
}

void Send(int code, const WChar* arg = nullptr) {
  Sink& sink = TheSink();
  // When the sink is full, each report moves down one place and the oldest is dropped. For
  // example, the 17th report loses kept[0] and lands in kept[15].
  if (sink.count == kKeptMessages) {
    for (size_t i = 1; i < kKeptMessages; ++i) sink.kept[i - 1] = std::move(sink.kept[i]);
    --sink.count;
  }
  Message& m = sink.kept[sink.count];
  m.code = code;
  // A slot may be reused, so every argument is cleared before the new one is set.
  for (auto& a : m.args) a.clear();
  if (arg) m.args[0] = arg;
  ++sink.count;
}

struct ExitState {
  void (*steps)() = nullptr;
  bool exiting = false;
};
ExitState exitState;
}  // namespace

std::span<const Message> SentMessages() { return {TheSink().kept.data(), TheSink().count}; }
void ResetMessageSink() { TheSink().count = 0; }

void EndOutOfMemory() { ErrorHandler::MemoryError(); }

namespace ErrorHandler {
void SetExitSteps(void (*steps)()) { exitState.steps = steps; }
void ResetExit() { exitState = ExitState{}; }

void Exit(int code) {
  // The flag is set before the steps run, so an Exit from within the steps skips them and ends the
  // process directly.
  if (!std::exchange(exitState.exiting, true) && exitState.steps) exitState.steps();
  platform::EndProcess(uint32_t(code));
}

void ReportOutOfMemory() { Send(kMessageOutOfMemory); }

void MemoryError() {
  ReportOutOfMemory();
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
// Setting quit makes File::Read stop reading that file until it is opened again.
void ReadError(const WChar*, ReadErrorAnswer& answer) { answer.quit = true; }
void WriteError(const WChar*) {}
// Returning false means a failed write is never retried.
bool AskRetryWrite(const WChar*) { return false; }
void FileTooLarge(const WChar* fileName) { Send(kMessageFileTooLarge, fileName); }
}  // namespace ErrorHandler
