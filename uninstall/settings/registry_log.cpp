#include "settings/registry_log.h"

#include <cstring>

#include "common/paths.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "platform/win_constants.h"

namespace {
constexpr uint32_t kFirstTry = 256;

const WChar* RootName(RegRoot root) {
  return root == RegRoot::ClassesRoot ? u"HKCR\\" : root == RegRoot::CurrentUser ? u"HKCU\\" : u"HKLM\\";
}

const WChar* ViewSuffix(uint32_t view) {
  return (view & win::kKeyWow64_64Key) ? u" (64-bit view)" : u" (32-bit view)";
}

// "<kind> (<view>): <parts>"
void Entry(const char* kind, uint32_t view, std::initializer_list<const WChar*> parts) {
  char head[40];
  size_t n = 0;
  for (const char* s : {kind, (view & win::kKeyWow64_64Key) ? " (64-bit view): " : " (32-bit view): "})
    while (*s) head[n++] = *s++;
  head[n] = 0;
  LogLine(head, parts);
}

// A value as the log tells it, cut to the buffer: texts in quotes with control characters as
// \xNN, a DWORD as its number, anything else as its type, size and first bytes.
struct ValueText {
  static constexpr size_t kCapacity = kPathCapacity + 16;
  WChar text[kCapacity];
  size_t length = 0;

  void Put(WChar c) {
    if (length + 1 < kCapacity) text[length++] = c;
    text[length] = 0;
  }
  void Put(const WChar* s) {
    while (*s) Put(*s++);
  }
  void PutHex(uint8_t byte) {
    const WChar* digits = u"0123456789ABCDEF";
    Put(digits[byte >> 4]);
    Put(digits[byte & 15]);
  }
  ValueText(uint32_t type, const void* data, uint32_t size) {
    text[0] = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (type == win::kRegSz || type == win::kRegExpandSz) {
      if (type == win::kRegExpandSz) Put(u"expand ");
      Put(u'"');
      size_t count = size / 2;
      while (count > 0 && bytes[2 * count - 2] == 0 && bytes[2 * count - 1] == 0) --count;
      for (size_t i = 0; i < count; ++i) {
        WChar c = WChar(bytes[2 * i] | bytes[2 * i + 1] << 8);
        if (c >= 0x20) {
          Put(c);
        } else {
          Put(u"\\x");
          PutHex(uint8_t(c));
        }
      }
      Put(u'"');
      return;
    }
    if (type == win::kRegDword && size == 4) {
      Put(u"dword ");
      Put(LogNumber(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24).text);
      return;
    }
    Put(u"type ");
    Put(LogNumber(type).text);
    Put(u", ");
    Put(LogNumber(size).text);
    Put(u" bytes:");
    for (uint32_t i = 0; i < size && i < 32; ++i) {
      Put(u' ');
      PutHex(bytes[i]);
    }
    if (size > 32) Put(u" ...");
  }
  explicit ValueText(const RegistryValue& value) : ValueText(value.type, value.data.data(), uint32_t(value.data.size())) {}
};

// "HKCR\<path>", cut to fit.
struct KeyText {
  WChar text[kRegPathCapacity + 8];
  KeyText(RegRoot root, const WChar* path) {
    CopyText(text, RootName(root), kRegPathCapacity + 8);
    AppendText(text, path, kRegPathCapacity + 8);
  }
};

const WChar* ValueName(const WChar* name) { return name && name[0] ? name : u"(default)"; }

bool Unchanged(const RegistryValue& before, uint32_t type, const void* data, uint32_t size) {
  return before.type == type && before.data.size() == size &&
         (size == 0 || std::memcmp(before.data.data(), data, size) == 0);
}

bool IsNotFound(uint32_t error) {
  return error == win::kErrorFileNotFound || error == win::kErrorPathNotFound;
}
}  // namespace

bool ReadValueOf(platform::RegistryKey key, const WChar* name, RegistryValue& out) {
  // Most values fit the first try; a larger one (or one that grew meanwhile) is asked again.
  out.data.resize(kFirstTry);
  uint32_t size = kFirstTry;
  uint32_t error = platform::QueryRegistryValue(key, name, &out.type, out.data.data(), &size);
  while (error == win::kErrorMoreData) {
    out.data.resize(size);
    error = platform::QueryRegistryValue(key, name, &out.type, out.data.data(), &size);
  }
  if (error == 0) out.data.resize(size);
  return error == 0;
}

ValueWriteWatch::ValueWriteWatch(RegRoot root, const WChar* path, const WChar* name, uint32_t view)
    : root(root), path(path), name(name), view(view) {
  if (!RunLogOn()) return;
  WChar part[kRegPathCapacity];
  CopyText(part, path, kRegPathCapacity);
  size_t length = TextLength(part);
  for (;;) {
    platform::RegistryKey key = nullptr;
    if (length == 0 ||
        platform::OpenRegistryKey(platform::RootKey(root), part, win::kKeyQueryValue | view, &key) == 0) {
      if (key && part[length] == 0 && path[length] == 0) hadValue = ReadValueOf(key, name, before);
      if (key) platform::CloseRegistryKey(key);
      existing = length;
      return;
    }
    while (length > 0 && part[--length] != u'\\') {
    }
    part[length] = 0;
  }
}

void ValueWriteWatch::Report(uint32_t createError, uint32_t setError, uint32_t type, const void* data,
                             uint32_t size) const {
  if (!RunLogOn()) return;
  KeyText key(root, path);
  if (createError) {
    LogFailure("RegCreateKeyExW", createError, "opening ", {key.text, ViewSuffix(view)});
    return;
  }
  // Each key below the one that existed was made, from the top down.
  size_t rootLength = TextLength(RootName(root));
  size_t length = TextLength(path);
  for (size_t i = existing + 1; i <= length; ++i) {
    if (i < length && path[i] != u'\\') continue;
    WChar made = key.text[rootLength + i];
    key.text[rootLength + i] = 0;
    Entry("key made", view, {key.text});
    key.text[rootLength + i] = made;
  }
  ValueText after(type, data, size);
  if (setError)
    LogFailure("RegSetValueExW", setError, "setting ", {key.text, u" | ", ValueName(name), u" = ", after.text});
  else if (!hadValue)
    Entry("value made", view, {key.text, u" | ", ValueName(name), u" | ", after.text});
  else if (!Unchanged(before, type, data, size))
    Entry("value changed", view, {key.text, u" | ", ValueName(name), u" | ", ValueText(before).text,
             u" -> ", after.text});
}

void HoldKeyContents(RegRoot root, const WChar* path, uint32_t view, platform::RegistryKey key) {
  if (!RunLogOn()) return;
  KeyText where(root, path);
  HoldLogLines();
  // Value names are at most 16,383 characters.
  std::u16string name(16384, u'\0');
  for (uint32_t index = 0;; ++index) {
    uint32_t length = 16384;
    RegistryValue value;
    if (platform::EnumRegistryValue(key, index, name.data(), &length) != 0) break;
    if (ReadValueOf(key, name.c_str(), value))
      Entry("value deleted", view, {where.text, u" | ", ValueName(name.c_str()), u" | ",
               ValueText(value).text});
  }
}

void ReportValueDeletion(RegRoot root, const WChar* path, const WChar* name, uint32_t view,
                         const RegistryValue* before, uint32_t error) {
  if (!RunLogOn()) return;
  KeyText key(root, path);
  if (error == 0 && before)
    Entry("value deleted", view, {key.text, u" | ", ValueName(name), u" | ", ValueText(*before).text});
  else if (error && !IsNotFound(error))
    LogFailure("RegDeleteValueW", error, "deleting ", {key.text, u" | ", ValueName(name), ViewSuffix(view)});
}

void ReportKeyDeletion(RegRoot root, const WChar* path, uint32_t view, const char* call, uint32_t error) {
  ReleaseLogLines(error == 0);
  if (!RunLogOn()) return;
  KeyText key(root, path);
  if (error && !IsNotFound(error)) {
    LogFailure(call, error, "deleting ", {key.text, ViewSuffix(view)});
    return;
  }
  if (error) return;
  Entry("key deleted", view, {key.text});
}
