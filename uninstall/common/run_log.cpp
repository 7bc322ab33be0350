#include "common/run_log.h"

#include "common/format.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/win_constants.h"

namespace {
// Null while there is no log: a constant needs no start-up code of its own.
platform::FileHandle logFile = nullptr;
// A line waits here until its end, and held lines until they are released; lines held beyond
// its size are written as they come.
constexpr uint32_t kBufferBytes = 8192;
char buffer[kBufferBytes];
uint32_t used = 0;
bool holding = false;

void Flush() {
  uint32_t done = 0;
  // A write that fails loses its lines; the run goes on.
  if (used) platform::WriteToFile(logFile, buffer, used, &done);
  used = 0;
}

void Put(uint32_t c) {
  if (used + 4 > kBufferBytes) Flush();
  if (c < 0x80) {
    buffer[used++] = char(c);
    return;
  }
  int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  buffer[used++] = char((0xFF00u >> (extra + 1)) | (c >> (6 * extra)));
  for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) buffer[used++] = char(0x80 | ((c >> shift) & 0x3F));
}

void PutText(const WChar* s) {
  for (; s && *s; ++s) {
    uint32_t c = *s;
    if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    // A line break inside a name would start a line of its own.
    Put(c == u'\r' || c == u'\n' ? u' ' : c);
  }
}
}  // namespace

LogNumber::LogNumber(uint32_t value) { PrintFormatted(text, sizeof text / sizeof text[0], u"%u", value); }

bool OpenRunLog(const WChar* path) {
  CloseRunLog();
  uint32_t error = platform::LastError();
  logFile = platform::OpenFileHandle(path, win::kGenericWrite, win::kFileShareRead | win::kFileShareWrite,
                                     win::kOpenAlways, win::kFileAttributeNormal);
  if (logFile == platform::kInvalidHandle) logFile = nullptr;
  if (logFile) {
    int32_t high = 0;
    platform::SetLastErrorCode(0);
    if (platform::MoveFilePointer(logFile, 0, &high, win::kFileEnd) == win::kInvalidSetFilePointer &&
        platform::LastError() != 0)
      CloseRunLog();  // never written over from its start
  }
  platform::SetLastErrorCode(error);
  return RunLogOn();
}

void CloseRunLog() {
  if (logFile) platform::CloseFileHandle(logFile);
  logFile = nullptr;
  used = 0;
  holding = false;
}

bool RunLogOn() { return logFile != nullptr; }

void HoldLogLines() { holding = RunLogOn(); }

void ReleaseLogLines(bool keep) {
  holding = false;
  if (keep && RunLogOn())
    Flush();
  else
    used = 0;
}

namespace {
void WriteLine(std::initializer_list<const char*> head, std::initializer_list<const WChar*> parts) {
  if (!RunLogOn()) return;
  // The log's own calls leave the error of the call being reported as it was.
  uint32_t error = platform::LastError();
  for (const char* part : head)
    while (*part) Put(uint8_t(*part++));
  for (const WChar* part : parts) PutText(part);
  Put(u'\r');
  Put(u'\n');
  if (!holding) Flush();
  platform::SetLastErrorCode(error);
}
}  // namespace

void LogLine(const char* head, std::initializer_list<const WChar*> parts) { WriteLine({head}, parts); }

void LogFailure(const char* call, uint32_t error, const char* doing, std::initializer_list<const WChar*> parts) {
  char code[12];
  int n = 11;
  code[n] = 0;
  bool hex = error > 0xFFFF;
  do {
    code[--n] = "0123456789ABCDEF"[error % (hex ? 16 : 10)];
    error /= hex ? 16 : 10;
  } while (error);
  WriteLine({"failed: ", call, ", error ", hex ? "0x" : "", code + n, ": ", doing}, parts);
}
