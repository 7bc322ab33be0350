/*
 * Builds the self-removal batch file line by line. Each path first goes through MakeBatchPath,
 * which may swap it for its 8.3 alias and doubles every '%'. PutLine then formats up to three such
 * paths into a fixed buffer, and WriteBatchLine turns the line into console-page bytes and appends
 * it to the stream. WriteSelfRemovalLines must prepare all three paths before it writes any line,
 * because each path appears in several lines.
 */
#include "uninstaller/batch_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/format.h"
#include "platform/code_page.h"
#include "platform/path_queries.h"

namespace {
constexpr int kDeletionTries = 5;
// Lines hold at most two paths: none of them is ever cut.
constexpr size_t kBatchLineCapacity = 2 * kBatchPathCapacity + 64;

// Paths only: at most two bytes for each of their characters in any console page.
bool FitsConsolePage(const WChar* path) {
  // Two bytes per character fits any console page. A zero count (a failed conversion or no room)
  // is treated as not fitting, the same as a lost character.
  char bytes[2 * kPathCapacity + 4];
  bool lost = false;
  return platform::WideToOemChars(path, bytes, int(sizeof bytes), &lost) > 0 && !lost;
}

void PutLine(std::FILE* batch, const WChar* format, const WChar* a, const WChar* b = nullptr,
             const WChar* c = nullptr) {
  WChar line[kBatchLineCapacity];
  FormatString(line, kBatchLineCapacity, format, a, b, c);
  WriteBatchLine(batch, line);
}
}  // namespace

void MakeBatchPath(const WChar* path, WChar* out, size_t capacity) {
  // With no room even for the terminator, out is left untouched.
  if (capacity == 0) return;
  WChar chosen[kPathCapacity];
  CopyText(chosen, path, kPathCapacity);
  if (!FitsConsolePage(chosen)) {
    // On a volume without 8.3 names the long form is all there is.
    WChar alias[kPathCapacity];
    uint32_t length = platform::ShortPathName(path, alias, kPathCapacity);
    // The alias is used only when the call succeeded and its result fits; otherwise the long form
    // stays.
    if (length > 0 && length < kPathCapacity) CopyText(chosen, alias, kPathCapacity);
  }
  size_t used = 0;
  for (const WChar* p = chosen; *p; ++p) {
    size_t width = *p == u'%' ? 2 : 1;
    // One slot is always kept for the terminator, and a doubled '%' is never split. With capacity
    // 4 and "a%b", 'a' gives used 1, '%' gives 1+2=3<4 so "a%%" and used 3, then 'b' gives 4>=4
    // and stops, so out is "a%%".
    if (used + width >= capacity) break;
    out[used++] = *p;
    if (width == 2) out[used++] = u'%';
  }
  out[used] = 0;
}

void WriteBatchLine(std::FILE* batch, const WChar* line) {
  // Two bytes per UTF-16 unit covers double-byte console pages, plus room for the terminator; the
  // size is clamped to the int limit below.
  size_t capacity = 2 * TextLength(line) + 4;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
  if (!bytes) return;
  int limit = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : int(capacity);
  if (platform::WideToOemChars(line, bytes.get(), limit, nullptr) == 0) return;
  // Only the bytes before the first zero byte are written, so no terminator reaches the file.
  std::fwrite(bytes.get(), 1, std::strlen(bytes.get()), batch);
}

void WriteSelfRemovalLines(std::FILE* batch, const WChar* exe, const WChar* folder, const WChar* batchPath,
                           bool silent) {
  WChar exeText[kBatchPathCapacity], folderText[kBatchPathCapacity], batchText[kBatchPathCapacity];
  MakeBatchPath(exe, exeText, kBatchPathCapacity);
  MakeBatchPath(folder, folderText, kBatchPathCapacity);
  MakeBatchPath(batchPath, batchText, kBatchPathCapacity);
  PutLine(batch, u"\"%s\" /wait\r\n", exeText);
  for (int i = 0; i < kDeletionTries; ++i)
    PutLine(batch, u"del \"%s\"\r\nrd \"%s\"\r\nif not exist \"%s\" goto done\r\n", exeText, folderText,
            exeText);
  WriteBatchLine(batch, u":done\r\n");
  // This runs only when every try has left the executable in place.
  if (!silent) PutLine(batch, u"if exist \"%s\" \"%s\" /warning\r\n", exeText, exeText);
  PutLine(batch, u"del \"%s\"\r\n", batchText);
}
