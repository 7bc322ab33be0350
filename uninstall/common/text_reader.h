#pragma once
// Reading a text file of unstated encoding into its non-blank lines: UTF-8 only with its mark,
// UTF-16 only with a mark and some evidence in the high bytes, the ANSI code page otherwise.
#include <cstddef>
#include <cstdint>

#include "common/array.h"
#include "common/file.h"
#include "common/string_list.h"
#include "platform/utf16.h"

enum class TextEncoding { Ansi = 0, Utf16 = 3, Utf8 = 4 };

TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t size);

// Appends the file's lines, trailing blanks removed and blank lines left out, to `list`. False
// when the file cannot be opened (nothing is reported); a read error ends reading as the file's
// end would.
bool ReadTextFile(const WChar* name, StringList& list);

enum class TextRead { Read, NotOpened, OutOfMemory };
// ReadTextFile for a reader that carries on when memory runs out: OutOfMemory then, nothing
// reported and nothing of the file added.
TextRead TryReadTextFile(const WChar* name, StringList& list);

// The reading part of ReadTextFile, over a file already open.
void ReadTextLines(File& file, StringList& list);

// Decodes the whole file's bytes and appends their lines to `list`. The bytes' array may grow by
// a terminator.
void AddTextLines(Array<uint8_t>& bytes, StringList& list);
