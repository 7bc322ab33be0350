/*
 * Implements printf-style formatting for UTF-16 and 8-bit buffers with one template engine.
 * FormatInto scans the format and parses each conversion into a Spec. It then reads the matching
 * argument and passes digits or text to PutInteger or PutString, which lay them out through
 * PutPadded. Every character goes through a Sink, which stores what fits and counts everything, so
 * the full length is known even when the output is cut. FormatBounded turns that count into -1 on
 * truncation, and FormatTranslated uses the same Sink but handles only %s and %%.
 */
#include "common/format.h"

#include <cstdint>
#include <type_traits>

namespace {
// Collects output, storing what fits below the capacity and counting everything. A narrow sink
// takes only what a narrow format gives: bytes, and the ASCII of numbers.
template <typename Ch>
struct Sink {
  Ch* dest;
  size_t capacity;
  size_t length = 0;

  void Put(WChar c) {
    // One slot is always kept for the terminator: with capacity 4 at most 3 characters are stored,
    // while length keeps counting.
    if (length + 1 < capacity) dest[length] = Ch(c);
    ++length;
  }
  void Repeat(WChar c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
  void Terminate() {
    // The zero goes after the stored text, or into the last slot when the output was cut; with
    // capacity 0 nothing is written.
    if (capacity > 0) dest[length < capacity ? length : capacity - 1] = 0;
  }
};

struct Spec {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;
  // Chooses the type that readSigned and readUnsigned pull from the arguments; SizeT also stands
  // for the t prefix.
  enum Size { Default, Short, Char, Long, LongLong, SizeT } size = Default;
};

template <typename S>
void PutPadded(S& out, const Spec& spec, const WChar* prefix, const WChar* body, int bodyLen,
               int zeros) {
  int prefixLen = 0;
  while (prefix[prefixLen]) ++prefixLen;
  int total = prefixLen + zeros + bodyLen;
  // Example: width 6, prefix "-", body "42" gives a pad of 3, so the output is "   -42".
  int pad = spec.width > total ? spec.width - total : 0;
  if (!spec.left) out.Repeat(u' ', pad);
  for (int i = 0; i < prefixLen; ++i) out.Put(prefix[i]);
  out.Repeat(u'0', zeros);
  for (int i = 0; i < bodyLen; ++i) out.Put(body[i]);
  if (spec.left) out.Repeat(u' ', pad);
}

template <typename S>
void PutInteger(S& out, const Spec& spec, uint64_t magnitude, bool negative, unsigned base,
                bool upper, bool isSigned) {
  WChar digits[72];
  int count = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Precision 0 with a value of 0 prints no digits, as in C: "%.0d" of 0 is empty.
  if (!(magnitude == 0 && spec.precision == 0)) {
    do {
      // Digits come out least significant first and are reversed into body below.
      digits[count++] = WChar(set[magnitude % base]);
      magnitude /= base;
    } while (magnitude != 0);
  }
  WChar body[72];
  for (int i = 0; i < count; ++i) body[i] = digits[count - 1 - i];
  WChar prefix[3] = {0, 0, 0};
  if (negative)
    prefix[0] = u'-';
  else if (isSigned && spec.plus)
    prefix[0] = u'+';
  else if (isSigned && spec.space)
    prefix[0] = u' ';
  else if (spec.alternate && base == 16 && count > 0 && !(count == 1 && body[0] == u'0')) {
    prefix[0] = u'0';
    prefix[1] = upper ? u'X' : u'x';
  } else if (spec.alternate && base == 8 && !(count > 0 && body[0] == u'0')) {
    prefix[0] = u'0';
  }
  int zeros = 0;
  // A precision pads the digits with zeros; otherwise the 0 flag fills the width between prefix
  // and digits. Example: "%05d" of -42 gives "-0042".
  if (spec.precision > count)
    zeros = spec.precision - count;
  else if (spec.zero && !spec.left && spec.precision < 0) {
    int prefixLen = prefix[0] ? (prefix[1] ? 2 : 1) : 0;
    if (spec.width > prefixLen + count) zeros = spec.width - prefixLen - count;
  }
  PutPadded(out, spec, prefix, body, count, zeros);
}

template <typename S, typename Ch>
void PutString(S& out, const Spec& spec, const Ch* s) {
  if (s == nullptr) {
    static const WChar kNull[] = u"(null)";
    // A null string prints as "(null)" under the same width and precision.
    PutString(out, spec, kNull);
    return;
  }
  int len = 0;
  while (s[len] && (spec.precision < 0 || len < spec.precision)) ++len;
  int pad = spec.width > len ? spec.width - len : 0;
  if (!spec.left) out.Repeat(u' ', pad);
  for (int i = 0; i < len; ++i)
    out.Put(sizeof(Ch) == 1 ? WChar(static_cast<unsigned char>(s[i])) : WChar(s[i]));
  if (spec.left) out.Repeat(u' ', pad);
}

template <typename Ch>
int ReadNumber(const Ch*& p) {
  int v = 0;
  while (*p >= u'0' && *p <= u'9') {
    // Further digits are still consumed but no longer added, which keeps the int from overflowing.
    if (v < 100000) v = v * 10 + (*p - u'0');
    ++p;
  }
  return v;
}

// A narrow format takes 8-bit text for %s and %c, as the C library's does.
template <typename Ch>
size_t FormatInto(Ch* dest, size_t n, const Ch* format, va_list args) {
  Sink<Ch> out{dest, n};
  for (const Ch* p = format; *p; ++p) {
    if (*p != u'%') {
      // The unsigned cast keeps format bytes above 0x7F from sign-extending into WChar.
      out.Put(WChar(std::make_unsigned_t<Ch>(*p)));
      continue;
    }
    const Ch* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == u'-') spec.left = true;
      else if (*p == u'+') spec.plus = true;
      else if (*p == u' ') spec.space = true;
      else if (*p == u'#') spec.alternate = true;
      else if (*p == u'0') spec.zero = true;
      else break;
    }
    if (*p == u'*') {
      spec.width = va_arg(args, int);
      // A negative * width means left alignment, as in C.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++p;
    } else {
      spec.width = ReadNumber(p);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        spec.precision = va_arg(args, int);
        // A negative * precision counts as no precision.
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        spec.precision = ReadNumber(p);
      }
    }
    // Sets whether %s and %c read 8-bit or UTF-16 text: the default follows the buffer type, h
    // forces 8-bit, and l or w forces UTF-16.
    bool narrowText = sizeof(Ch) == 1;
    if (*p == u'h') {
      spec.size = Spec::Short;
      narrowText = true;
      if (*++p == u'h') {
        spec.size = Spec::Char;
        ++p;
      }
    } else if (*p == u'l') {
      spec.size = Spec::Long;
      narrowText = false;
      if (*++p == u'l') {
        spec.size = Spec::LongLong;
        ++p;
      }
    } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
      spec.size = Spec::LongLong;
      p += 3;
    } else if (*p == u'I' && p[1] == u'3' && p[2] == u'2') {
      // I32 is skipped with no change, because int-sized arguments are the default.
      p += 3;
    } else if (*p == u'z' || *p == u't') {
      spec.size = Spec::SizeT;
      ++p;
    } else if (*p == u'j') {
      spec.size = Spec::LongLong;
      ++p;
    } else if (*p == u'w') {
      narrowText = false;
      ++p;
    }

    auto readSigned = [&]() -> int64_t {
      switch (spec.size) {
        case Spec::Long: return va_arg(args, long);
        case Spec::LongLong: return va_arg(args, long long);
        case Spec::SizeT: return int64_t(va_arg(args, ptrdiff_t));
        // Short and char arguments are promoted to int through varargs, so an int is read and then
        // narrowed.
        case Spec::Short: return short(va_arg(args, int));
        case Spec::Char: return static_cast<signed char>(va_arg(args, int));
        default: return va_arg(args, int);
      }
    };
    auto readUnsigned = [&]() -> uint64_t {
      switch (spec.size) {
        case Spec::Long: return va_arg(args, unsigned long);
        case Spec::LongLong: return va_arg(args, unsigned long long);
        case Spec::SizeT: return va_arg(args, size_t);
        case Spec::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
        case Spec::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
        default: return va_arg(args, unsigned);
      }
    };

    switch (*p) {
      case u'd':
      case u'i': {
        int64_t v = readSigned();
        // 0 - uint64_t(v) gives the magnitude even for INT64_MIN, whose signed negation would
        // overflow.
        PutInteger(out, spec, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, 10, false, true);
        break;
      }
      case u'u': PutInteger(out, spec, readUnsigned(), false, 10, false, false); break;
      case u'o': PutInteger(out, spec, readUnsigned(), false, 8, false, false); break;
      case u'x': PutInteger(out, spec, readUnsigned(), false, 16, false, false); break;
      case u'X': PutInteger(out, spec, readUnsigned(), false, 16, true, false); break;
      case u'p': {
        Spec pointer = spec;
        // %p always prints every hex digit of the pointer in upper case, for example 16 digits on
        // a 64-bit build.
        pointer.precision = int(sizeof(void*) * 2);
        PutInteger(out, pointer, uintptr_t(va_arg(args, void*)), false, 16, true, false);
        break;
      }
      case u'c':
      case u'C': {
        // Characters arrive as int, and a narrow one is cut to its low byte; it is then printed as
        // a one-character string with precision 1.
        WChar c[2] = {WChar(narrowText ? static_cast<unsigned char>(va_arg(args, int))
                                       : va_arg(args, int)),
                      0};
        Spec single = spec;
        single.precision = 1;
        PutString(out, single, c);
        break;
      }
      case u's':
        if (narrowText)
          PutString(out, spec, va_arg(args, const char*));
        else
          PutString(out, spec, va_arg(args, const WChar*));
        break;
      // %S takes text of whichever width the buffer is not.
      case u'S':  // the other width's text
        if (sizeof(Ch) == 1)
          PutString(out, spec, va_arg(args, const WChar*));
        else
          PutString(out, spec, va_arg(args, const char*));
        break;
      case u'%': out.Put(u'%'); break;
      default:
        // An unknown conversion is copied as it stands; nothing is read from the arguments.
        for (const Ch* q = start; q <= p && *q; ++q) out.Put(WChar(std::make_unsigned_t<Ch>(*q)));
        // When the format ends inside a conversion, the copy has stopped at the zero; p steps back
        // so the loop's ++p lands on that zero and ends the scan.
        if (*p == 0) --p;
        break;
    }
  }
  out.Terminate();
  return out.length;
}

template <typename Ch>
int FormatBounded(Ch* dest, size_t n, const Ch* format, va_list args) {
  // Zero capacity gives -1 without formatting; truncation also gives -1, and a successful count
  // never includes the terminator.
  if (n == 0) return -1;
  size_t length = FormatInto(dest, n, format, args);
  return length < n ? int(length) : -1;
}
}  // namespace

int PrintFormattedV(WChar* dest, size_t n, const WChar* format, va_list args) {
  return FormatBounded(dest, n, format, args);
}

int PrintFormatted(WChar* dest, size_t n, const WChar* format, ...) {
  va_list args;
  va_start(args, format);
  int result = PrintFormattedV(dest, n, format, args);
  va_end(args);
  return result;
}

WChar* FormatString(WChar* dest, size_t n, const WChar* format, ...) {
  va_list args;
  va_start(args, format);
  // The length or -1 is dropped, and dest is returned so the call can sit inside an expression.
  PrintFormattedV(dest, n, format, args);
  va_end(args);
  return dest;
}

int FormatNarrow(char* dest, size_t n, const char* format, va_list args) {
  return FormatBounded(dest, n, format, args);
}

WChar* FormatTranslated(WChar* dest, size_t n, const WChar* format,
                        std::initializer_list<const WChar*> args) {
  Sink<WChar> out{dest, n};
  auto next = args.begin();
  for (const WChar* p = format; *p; ++p) {
    if (p[0] == u'%' && p[1] == u's') {
      // When the arguments run out, a %s adds nothing; extra arguments are ignored.
      const WChar* arg = next != args.end() ? *next++ : nullptr;
      for (; arg && *arg; ++arg) out.Put(*arg);
      ++p;
    } else if (p[0] == u'%' && p[1] == u'%') {
      out.Put(u'%');
      ++p;
    } else {
      out.Put(*p);
    }
  }
  out.Terminate();
  return dest;
}
