// The language file text, parsed in one pass: section lines switch the key prefix or the reading
// direction, key lines give entries, everything else is skipped.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/strings.h"
#include "common/text_scan.h"
#include "lang/language_file.h"
#include "lang/string_key_table.h"

namespace {
constexpr size_t kNameChars = 99;   // of a key name or a section word
constexpr size_t kKeyBytes = 100;   // prefix, full key, converted names: 99 bytes and the end

bool EndsLine(WChar c) { return c == u'\r' || c == u'\n' || c == 0; }

// Appends s to the key text that ends at out + at, keeping to 99 bytes; the new end.
size_t AppendKey(char* out, size_t at, const char* s) {
  while (at + 1 < kKeyBytes && *s) out[at++] = *s++;
  out[at] = 0;
  return at;
}

const WChar* SkipBlanks(const WChar* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// The section word at p, when it is followed by a character of code 32 or less.
bool IsSectionWord(const WChar* p, const char* word, const WChar*& after) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (p[i] != WChar(word[i])) return false;
  if (p[i] > 32) return false;
  after = p + i;
  return true;
}

// A run of at most 99 characters above code 32 after blanks: a dialog name or a direction.
const WChar* ReadWord(const WChar* p, const WChar*& word, size_t& length) {
  p = SkipBlanks(p);
  word = p;
  length = 0;
  while (length < kNameChars && p[length] > 32) ++length;
  return p + length;
}

// ASCII is the same in every ANSI code page, so only other names go through the conversion.
// Writes at most kKeyBytes bytes; the length written before the terminator.
size_t ToAnsi(const WChar* name, size_t length, char* out) {
  size_t i = 0;
  while (i < length && name[i] < 0x80) ++i;
  if (i == length) {
    for (i = 0; i < length; ++i) out[i] = char(name[i]);
    out[length] = 0;
    return length;
  }
  WChar copy[kNameChars + 1];
  std::memcpy(copy, name, length * sizeof(WChar));
  copy[length] = 0;
  WideToAnsi(copy, out, kKeyBytes);
  return std::strlen(out);
}

class Parser {
 public:
  // `values` has room for `length` characters: every value with its terminator is shorter than
  // its line.
  Parser(LanguageFile& store, const WChar* end, WChar* values, LanguageParseObserver* observer)
      : store_(store), end_(end), values_(values), observer_(observer) {}

  void Run(const WChar* text) {
    const WChar* p = SkipToLineEnd(text);  // the marker line is no line start
    while (*p) {
      ++p;  // past the CR or LF that ended the line
      if (IsAsciiLetter(*p))
        p = KeyLine(p);
      else if (*p == u':')
        p = SectionLine(p);
      else if (!EndsLine(*p))
        p = SkipToLineEnd(p);
    }
  }

 private:
  // The first line end from p on. Units at or below CR that end no line (tabs, other controls)
  // are passed.
  const WChar* SkipToLineEnd(const WChar* p) const {
    for (;; ++p) {
      p = FindUnitAtMostOr(p, end_, u'\r', u'\r');
      if (EndsLine(*p)) return p;
    }
  }

  const WChar* SectionLine(const WChar* line) {
    const WChar* p = line + 1;
    const WChar* word = p;
    size_t length = 0;
    char mark = 0;
    LanguageSection kind = LanguageSection::Unknown;
    if (IsSectionWord(p, "STRINGS", p)) {
      std::strcpy(prefix_, "s:");
      prefixLength_ = 2;
      kind = LanguageSection::Strings;
    } else if (IsSectionWord(p, "DIALOG", p)) {
      mark = '$';
      kind = LanguageSection::Dialog;
    } else if (IsSectionWord(p, "MENU", p)) {
      mark = '@';
      kind = LanguageSection::Menu;
    } else if (IsSectionWord(p, "DIRECTION", p)) {
      p = ReadWord(p, word, length);
      store_.RightToLeft = length == 3 && word[0] == u'R' && word[1] == u'T' && word[2] == u'L';
      kind = LanguageSection::Direction;
    }
    if (mark) {
      p = ReadWord(p, word, length);
      char name[kKeyBytes];
      ToAnsi(word, length, name);
      const char markText[] = {mark, 0};
      prefixLength_ = AppendKey(prefix_, AppendKey(prefix_, AppendKey(prefix_, 0, markText), name), ":");
    }
    if (observer_) observer_->SectionLine(line, kind, word, kind == LanguageSection::Unknown ? 0 : length);
    return SkipToLineEnd(p);  // the rest of a section line holds no entry
  }

  const WChar* KeyLine(const WChar* p) {
    using namespace text_scan;
    const WChar* line = p;
    // The name is written after the prefix as it is scanned, a step of units at a time where it
    // fits in the name's 99 characters and the text, each unit's low byte; a name that is not
    // ASCII is converted again below. Every character that ends a name is at or below the comma,
    // and the few others there are taken one by one.
    char* const key = prefix_;
    char* const name = key + prefixLength_;
    const size_t room = std::min(kNameChars, size_t(end_ - p));
    size_t length = 0;
    bool wide = false;
    for (;;) {
      for (; length + kStepUnits <= room; length += kStepUnits) {
        const WChar* at = p + length;
        StepLowBytes(at, name + length);
        const auto above = StepAbove(at, 0x7F);
        if (const auto found = StepAtMostOr(at, u',', u',')) {
          const ptrdiff_t n = FirstFlagged(found);
          wide |= (above & FlagsBefore(n)) != 0;
          length += size_t(n);
          break;
        }
        wide |= above != 0;
      }
      if (length == kNameChars) break;
      const WChar c = p[length];
      if (c <= u',' && (EndsLine(c) || IsSeparator(c))) break;
      name[length++] = char(c);
      wide |= c >= 0x80;
    }
    if (length == kNameChars || EndsLine(p[length])) {
      if (observer_) observer_->IgnoredKeyLine(line);
      return SkipToLineEnd(p + length);
    }
    const size_t nameBytes = wide ? ToAnsi(p, length, name) : length;

    // The whole key is cut to 99 bytes.
    size_t keyLength = std::min(prefixLength_ + nameBytes, kKeyBytes - 1);
    // With the whole key, before the cut. Files list their keys in the table's order, so the row
    // after the last one found is tried first.
    uint32_t row = nextRow_ < rows_.size() && store_.RowKeyIs(nextRow_, key, keyLength)
                       ? nextRow_
                       : store_.FindKeyRow(key, keyLength);
    if (row != LanguageFile::kNoKeyRow) nextRow_ = row + 1;
    if (observer_) {
      std::memcpy(fullKey_, key, keyLength);
      fullKey_[keyLength] = 0;
    }

    p = SkipBlanks(p + length + 1);
    const WChar* written = p;
    WChar* const value = values_;
    WChar* const limit = value + kLanguageValueChars;
    WChar* out = value;
    // Every value is shorter than its line, so `out` never passes `p` and the values' block has
    // room for the step of units stored at a time, the stop among them overwritten or cut off
    // later.
    // The last place where a step may start (before p when none may: the key is before p):
    // `p` gains on `out` at every escape, so the room for `out` only grows beyond what this
    // bound leaves it.
    const ptrdiff_t valueRoom = std::min(end_ - p, limit - out);
    const WChar* const lastStep = valueRoom >= kStepUnits ? p + (valueRoom - kStepUnits) : p - 1;
    for (;;) {
      while (p <= lastStep) {
        std::memcpy(out, p, kStepUnits * sizeof(WChar));
        if (const auto found = StepAtMostOr(p, u'\r', u'\\')) {
          const ptrdiff_t n = FirstFlagged(found);
          p += n;
          out += n;
          break;
        }
        p += kStepUnits;
        out += kStepUnits;
      }
      WChar c = *p;
      if (EndsLine(c)) break;
      ++p;
      if (c == u'\\') {
        // The backslash stays unless it escapes one of these; the next character is then taken
        // as it is. Selections rather than branches: which escape comes next is anyone's guess.
        const WChar next = *p;
        WChar escaped = next == u'"' || next == u'\\' ? next : 0;
        escaped = next == u'n' ? u'\n' : escaped;
        escaped = next == u'r' ? u'\r' : escaped;
        escaped = next == u't' ? u'\t' : escaped;
        p += escaped != 0;
        c = escaped ? escaped : u'\\';
      }
      // Also a control character that ends no line, or a unit near the end of the text or the
      // value's limit.
      if (out < limit) *out++ = c;
    }

    while (out > value && IsBlank(out[-1])) --out;
    if (out > value && out[-1] == u'"') --out;
    *out = 0;
    WChar* first = out > value && value[0] == u'"' ? value + 1 : value;
    values_ = out + 1;
    if (observer_) observer_->EntryLine(line, fullKey_, written, size_t(p - written), first, size_t(out - first));
    store_.AddEntry(row, key, std::min(keyLength, kLanguageKeyBytes), first);
    return p;
  }

  static bool IsSeparator(WChar c) { return c == u' ' || c == u'\t' || c == u','; }

  LanguageFile& store_;
  const std::span<const StringKeyRow> rows_ = StringKeyTable();
  uint32_t nextRow_ = 0;
  const WChar* end_;  // the text's terminator
  WChar* values_;     // where the next value goes
  LanguageParseObserver* observer_;
  char fullKey_[kKeyBytes];
  // The prefix, and after it the name of the key line being read: room for both, and for the
  // units stored past the name's end.
  char prefix_[2 * kKeyBytes + text_scan::kStepUnits] = "s:";
  size_t prefixLength_ = 2;
};
}  // namespace

bool LanguageFile::LoadText(const WChar* text, LanguageParseObserver* observer) {
  return LoadText(text, TextLength(text), observer);
}

bool LanguageFile::LoadText(const WChar* text, size_t length, LanguageParseObserver* observer) {
  auto* values = length < SIZE_MAX / sizeof(WChar) ? static_cast<WChar*>(std::malloc((length + 1) * sizeof(WChar)))
                                                    : nullptr;
  if (!values) return false;
  ReleaseEntries();
  Values = values;
  // Room for a file of about one entry in every 40 characters, so that a big file is not copied
  // again and again as the entries grow; a file that has more grows the array beyond it.
  (void)Entries.Reserve(uint32_t(length / 40 + 16));
  IndexKeyTable();
  Parser(*this, text + length, values, observer).Run(text);
  IndexEntries();
  return true;
}
