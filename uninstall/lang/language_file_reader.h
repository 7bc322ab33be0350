#pragma once
// Finding and decoding the text of a language file: the start marker may stand anywhere in the
// first blocks of the file, in 8-bit or UTF-16LE form; the text from the marker on is decoded
// into UTF-16.
#include <cstdint>

#include "common/file.h"
#include "platform/utf16.h"

constexpr uint32_t kMarkerBlockBytes = 8192;
// Offsets tested in a block of n bytes: up to n - 16 for the 8-bit marker, n - 32 for UTF-16.
constexpr uint32_t kMarkerWindow8 = 16;
constexpr uint32_t kMarkerWindow16 = 32;
// Blocks overlap by the larger window, so that no offset escapes the UTF-16 test.
constexpr uint32_t kMarkerBlockOverlap = kMarkerWindow16;
constexpr uint32_t kMarkerBlockLimit = 256;
constexpr uint32_t kLanguageReadBytes = 2097152;

// Offset of the first marker in a block of n bytes, or -1; `wide` tells its form.
int32_t FindMarkerInBlock(const uint8_t* block, uint32_t n, bool& wide);

// Searches the file's first blocks for the marker; false when none holds it.
bool FindLanguageMarker(File& file, int64_t& position, bool& wide);

// Where the bytes from the marker on are read, and the block that becomes their text.
struct LanguageBuffer {
  WChar* Text = nullptr;
  uint8_t* Bytes = nullptr;  // inside Text, or a block of its own
  uint32_t Capacity = 0;     // the bytes to read: no more than the text can keep
};

// The blocks for a file of the given form; false when the heap has no room. Hand the buffer to
// DecodeLanguageBytes.
bool AllocateLanguageBuffer(bool wide, LanguageBuffer& buffer);

// Turns `bytes` bytes read into buffer.Bytes into a text of `length` characters, at most
// kLanguageTextChars, terminated at text[length]. Takes the buffer's blocks: they either become
// the text or are freed. Null when the heap has no room for the conversion. Free the text with
// std::free.
WChar* DecodeLanguageBytes(LanguageBuffer& buffer, uint32_t bytes, bool wide, uint32_t& length);

// The decoded text from the marker on, read in one piece, and its length; null when memory runs
// out.
WChar* ReadLanguageText(File& file, int64_t position, bool wide, uint32_t& length);
