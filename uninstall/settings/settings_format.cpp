/*
 * Turns settings-file lines into name, text and kind, and back again. Parsing splits a line at its
 * first equals sign and tells the kind by a leading quote or "bin:". FitsSettingsLine checks that
 * a text survives that parse unchanged. FormatSettingsFile copies each entry's UTF-16 units
 * straight into a byte buffer and hands it to the caller in pieces.
 */
#include "settings/settings_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/array.h"
#include "common/strings.h"
#include "common/text_scan.h"

namespace {
// A binary value's text follows its name and this lead; the mark is the lead without the "=".
constexpr std::u16string_view kBinaryLead = u"=bin:";
constexpr std::u16string_view kBinaryMark = kBinaryLead.substr(1);
// The units' memory is written out as the file's bytes, and that is UTF-16LE only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "the file's UTF-16LE is the units as they lie");
}  // namespace

bool ParseSettingsLine(std::u16string_view line, SettingsLine& out) {
  return ParseSettingsLine(line, size_t(FindUnit(line.data(), line.data() + line.size(), u'=') - line.data()), out);
}

bool ParseSettingsLine(std::u16string_view line, size_t equals, SettingsLine& out) {
  // A line without an equals sign leaves equals at the line's length and is refused. For example,
  // "Count=5" gives name Count with Plain text 5, while "Count" alone is rejected.
  if (line.empty() || !IsAsciiLetter(line[0]) || equals == line.size()) return false;
  out.name = line.substr(0, equals);
  std::u16string_view value = line.substr(equals + 1);
  if (value.starts_with(u'"')) {
    value.remove_prefix(1);
    if (value.ends_with(u'"')) value.remove_suffix(1);
    out.kind = SettingsKind::String;
  } else if (value.starts_with(kBinaryMark)) {
    value.remove_prefix(kBinaryMark.size());
    out.kind = SettingsKind::Binary;
  } else {
    out.kind = SettingsKind::Plain;
  }
  out.text = value;
  return true;
}

bool FitsSettingsLine(std::u16string_view name, std::u16string_view text, SettingsKind kind) {
  auto breaksLine = [](WChar c) { return c == u'\r' || c == u'\n'; };
  if (name.empty() || !IsAsciiLetter(name[0]) || name.find(u'=') != name.npos ||
      std::any_of(name.begin(), name.end(), breaksLine) || std::any_of(text.begin(), text.end(), breaksLine))
    return false;
  if (kind == SettingsKind::String) return true;
  // Lines are read without their trailing blanks, so only quotes can keep them.
  if (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) return false;
  return kind == SettingsKind::Binary || !(text.starts_with(u'"') || text.starts_with(kBinaryMark));
}

bool FormatSettingsFile(const std::vector<const SettingsEntry*>& entries, size_t pieceBytes,
                        const std::function<bool(std::string_view bytes)>& put) {
  // The entries of a file edited out of order lie all over its text: each line asks for the
  // entry and the text of lines further on, so that those reads overlap.
  constexpr size_t kAhead = 16;
  Array<uint8_t> piece;
  if (!piece.Reserve(uint32_t(pieceBytes) + 1024)) return false;
  auto add = [&](std::initializer_list<std::u16string_view> parts) {
    // Measures the whole line, grows the buffer once, then copies each part at its byte offset. An
    // empty part is not copied, as its data may be null.
    uint32_t at = piece.Count, bytes = 0;
    for (std::u16string_view part : parts) bytes += uint32_t(part.size() * sizeof(WChar));
    if (!piece.Grow(bytes)) return false;
    for (std::u16string_view part : parts) {
      if (!part.empty()) std::memcpy(piece.Data + at, part.data(), part.size() * sizeof(WChar));
      at += uint32_t(part.size() * sizeof(WChar));
    }
    return true;
  };
  auto handOn = [&] {
    std::string_view bytes(reinterpret_cast<const char*>(piece.Data), piece.Count);
    // The buffer is reused from its start, so put must be done with these bytes before the next
    // line is added.
    piece.Count = 0;
    return bytes.empty() || put(bytes);
  };
  if (!add({u"\xFEFF"})) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size()) __builtin_prefetch(entries[i + kAhead]);
    if (i + kAhead / 2 < entries.size()) {
      const SettingsEntry* ahead = entries[i + kAhead / 2];
      __builtin_prefetch(ahead->name);
      __builtin_prefetch(ahead->text);
    }
    const SettingsEntry* e = entries[i];
    const bool quoted = e->kind == SettingsKind::String;
    // A String entry Dir with text abc becomes Dir="abc" CR LF; a Binary one becomes Dir=bin:abc
    // CR LF.
    if (!add({e->Name(), quoted ? u"=\"" : e->kind == SettingsKind::Binary ? kBinaryLead : u"=", e->Text(),
              quoted ? u"\"\r\n" : u"\r\n"}))
      return false;
    // A piece goes out only after the line that brings it to pieceBytes, so every piece holds
    // whole lines.
    if (piece.Count >= pieceBytes && !handOn()) return false;
  }
  return handOn();
}
