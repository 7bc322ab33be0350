#pragma once
// Reading a text file of unstated encoding into its non-blank lines: UTF-8 only with its mark,
// UTF-16 only with a mark and some evidence in the high bytes, the ANSI code page otherwise.
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The whole file decoded as ReadTextFile decodes it, terminated, for a reader that takes its lines
// where they are (NextTextLine): `text` is replaced; a UTF-16 file's byte-order mark is a line
// break there. OutOfMemory as TryReadTextFile, `text` empty.
TextRead TryReadText(const WChar* name, Array<WChar>& text);
// The next line of a decoded text from `p` on, as ReadTextFile delivers it: split in place (the
// line is terminated), trailing blanks removed, blank lines skipped. False at the text's end, its
// first NUL. `end` bounds the reading; the text is terminated before it, as TryReadText leaves it
// (the end of its array).
bool NextTextLine(WChar*& p, const WChar* end, std::u16string_view& line);
// The same, and the place in the line of its first `mark` (a printable unit), or the line's
// length: found in the same scan, for a reader of "name=value" lines.
bool NextTextLine(WChar*& p, const WChar* end, std::u16string_view& line, WChar mark, size_t& markAt);

// The reading part of ReadTextFile, over a file already open.
void ReadTextLines(File& file, StringList& list);

// Decodes the whole file's bytes and appends their lines to `list`. The bytes' array may grow by
// a terminator.
void AddTextLines(Array<uint8_t>& bytes, StringList& list);
