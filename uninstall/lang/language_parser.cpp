// The language file text, parsed in one pass: section lines switch the key prefix or the reading
// direction, key lines give entries, everything else is skipped.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/strings.h"
#include "lang/language_file.h"

namespace {
constexpr size_t kNameChars = 99;   // of a key name or a section word
constexpr size_t kKeyBytes = 100;   // prefix, full key, converted names: 99 bytes and the end

bool EndsLine(WChar c) { return c == u'\r' || c == u'\n' || c == 0; }
bool IsBlank(WChar c) { return c == u' ' || c == u'\t'; }
bool IsAsciiLetter(WChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

const WChar* SkipToLineEnd(const WChar* p) {
  while (!EndsLine(*p)) ++p;
  return p;
}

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
  Parser(LanguageFile& store, WChar* value, LanguageParseObserver* observer)
      : store_(store), value_(value), observer_(observer) {}

  void Run(const WChar* text) {
    const WChar* p = SkipToLineEnd(text);  // the marker line is no line start
    while (*p) {
      ++p;  // past the CR or LF that ended the line
      if (*p == u':')
        p = SectionLine(p);
      else if (IsAsciiLetter(*p))
        p = KeyLine(p);
      else
        p = SkipToLineEnd(p);
    }
  }

 private:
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
    const WChar* line = p;
    size_t length = 0;
    while (length < kNameChars && !EndsLine(p[length]) && !IsSeparator(p[length])) ++length;
    if (length == kNameChars || EndsLine(p[length])) {
      if (observer_) observer_->IgnoredKeyLine(line);
      return SkipToLineEnd(p + length);
    }

    // The name is converted in place after the prefix, then the whole cut to 99 bytes.
    char key[2 * kKeyBytes];
    std::memcpy(key, prefix_, prefixLength_);
    size_t keyLength = std::min(prefixLength_ + ToAnsi(p, length, key + prefixLength_), kKeyBytes - 1);
    key[keyLength] = 0;
    uint32_t row = store_.FindKeyRow(key, keyLength);  // with the whole key, before the cut
    if (observer_) std::memcpy(fullKey_, key, kKeyBytes);
    key[kLanguageKeyBytes] = 0;

    p = SkipBlanks(p + length + 1);
    const WChar* written = p;
    size_t count = 0;
    for (;;) {
      // A run of plain characters is copied at once; line ends (all at or below CR) and escapes
      // are taken one by one below.
      const WChar* run = p;
      while (*p > u'\r' && *p != u'\\') ++p;
      size_t take = std::min(size_t(p - run), kLanguageValueChars - count);
      std::memcpy(value_ + count, run, take * sizeof(WChar));
      count += take;
      WChar c = *p;
      if (EndsLine(c)) break;
      ++p;
      if (c == u'\\') {
        switch (*p) {
          case u'"': c = u'"'; ++p; break;
          case u'\\': c = u'\\'; ++p; break;
          case u'n': c = u'\n'; ++p; break;
          case u'r': c = u'\r'; ++p; break;
          case u't': c = u'\t'; ++p; break;
          default: break;  // the backslash stays; the next character is taken as it is
        }
      }
      if (count < kLanguageValueChars) value_[count++] = c;
    }

    while (count > 0 && IsBlank(value_[count - 1])) --count;
    if (count > 0 && value_[count - 1] == u'"') --count;
    size_t first = count > 0 && value_[0] == u'"' ? 1 : 0;
    if (observer_) observer_->EntryLine(line, fullKey_, written, size_t(p - written), value_ + first, count - first);
    store_.AddEntry(row, key, value_ + first, count - first);
    return p;
  }

  static bool IsSeparator(WChar c) { return c == u' ' || c == u'\t' || c == u','; }

  LanguageFile& store_;
  WChar* value_;
  LanguageParseObserver* observer_;
  char fullKey_[kKeyBytes];
  char prefix_[kKeyBytes] = "s:";
  size_t prefixLength_ = 2;
};
}  // namespace

bool LanguageFile::LoadText(const WChar* text, LanguageParseObserver* observer) {
  std::unique_ptr<WChar, decltype(&std::free)> value(
      static_cast<WChar*>(std::malloc((kLanguageValueChars + 1) * sizeof(WChar))), &std::free);
  if (!value) return false;
  ReleaseEntries();
  IndexKeyTable();
  Parser(*this, value.get(), observer).Run(text);
  IndexEntries();
  return true;
}
