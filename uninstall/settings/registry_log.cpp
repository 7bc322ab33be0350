#include "settings/registry_log.h"

#include "common/run_log.h"
#include "common/strings.h"
#include "platform/win_constants.h"

namespace {
constexpr uint32_t kFirstTry = 256;

const WChar* RootName(RegRoot root) {
  return root == RegRoot::ClassesRoot ? u"HKCR\\" : root == RegRoot::CurrentUser ? u"HKCU\\" : u"HKLM\\";
}

const WChar* ViewName(uint32_t view) {
  return (view & win::kKeyWow64_64Key) ? u" (64-bit view): " : u" (32-bit view): ";
}

const WChar* ViewSuffix(uint32_t view) {
  return (view & win::kKeyWow64_64Key) ? u" (64-bit view)" : u" (32-bit view)";
}

void AppendHex(std::u16string& out, uint8_t byte) {
  const WChar* digits = u"0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// Texts in quotes with control characters as \xNN, a DWORD as its number, anything else as
// its type, size and first bytes.
std::u16string Describe(uint32_t type, const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::u16string out;
  if (type == win::kRegSz || type == win::kRegExpandSz) {
    if (type == win::kRegExpandSz) out = u"expand ";
    out += u'"';
    size_t count = size / 2;
    while (count > 0 && bytes[2 * count - 2] == 0 && bytes[2 * count - 1] == 0) --count;
    for (size_t i = 0; i < count; ++i) {
      WChar c = WChar(bytes[2 * i] | bytes[2 * i + 1] << 8);
      if (c >= 0x20) {
        out += c;
        continue;
      }
      out += u"\\x";
      AppendHex(out, uint8_t(c));
    }
    return out + u'"';
  }
  if (type == win::kRegDword && size == 4)
    return u"dword " +
           std::u16string(LogNumber(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24)).text);
  out = u"type " + std::u16string(LogNumber(type).text) + u", " + LogNumber(size).text + u" bytes:";
  for (uint32_t i = 0; i < size && i < 32; ++i) {
    out += u' ';
    AppendHex(out, bytes[i]);
  }
  return size > 32 ? out + u" ..." : out;
}

std::u16string Describe(const RegistryValue& value) {
  return Describe(value.type, value.data.data(), uint32_t(value.data.size()));
}

const WChar* ValueName(const WChar* name) { return name && name[0] ? name : u"(default)"; }

bool Unchanged(const RegistryValue& before, uint32_t type, const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  return before.type == type && before.data == std::vector<uint8_t>(bytes, bytes + size);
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
  std::u16string part(path);
  for (;;) {
    platform::RegistryKey key = nullptr;
    if (part.empty() ||
        platform::OpenRegistryKey(platform::RootKey(root), part.c_str(), win::kKeyQueryValue | view, &key) == 0) {
      if (key && part.size() == TextLength(path)) hadValue = ReadValueOf(key, name, before);
      if (key) platform::CloseRegistryKey(key);
      existing = part.size();
      return;
    }
    size_t cut = part.find_last_of(u'\\');
    part.resize(cut == std::u16string::npos ? 0 : cut);
  }
}

void ValueWriteWatch::Report(uint32_t createError, uint32_t setError, uint32_t type, const void* data,
                             uint32_t size) const {
  if (!RunLogOn()) return;
  std::u16string key = std::u16string(RootName(root)) + path;
  if (createError) {
    LogFailure(u"RegCreateKeyExW", createError, {u"opening ", key.c_str(), ViewSuffix(view)});
    return;
  }
  // Each key below the one that existed was made, from the top down.
  size_t rootLength = TextLength(RootName(root));
  for (size_t i = existing + 1; i <= key.size() - rootLength; ++i)
    if (i == key.size() - rootLength || path[i] == u'\\')
      LogLine({u"key made", ViewName(view), key.substr(0, rootLength + i).c_str()});
  std::u16string after = Describe(type, data, size);
  if (setError)
    LogFailure(u"RegSetValueExW", setError, {u"setting ", key.c_str(), u" | ", ValueName(name), u" = ", after.c_str()});
  else if (!hadValue)
    LogLine({u"value made", ViewName(view), key.c_str(), u" | ", ValueName(name), u" | ", after.c_str()});
  else if (!Unchanged(before, type, data, size))
    LogLine({u"value changed", ViewName(view), key.c_str(), u" | ", ValueName(name), u" | ", Describe(before).c_str(),
             u" -> ", after.c_str()});
}

void TakeKeyContents(platform::RegistryKey key, KeyContents& out) {
  if (!RunLogOn()) return;
  // Value names are at most 16,383 characters.
  std::u16string name(16384, u'\0');
  for (uint32_t index = 0;; ++index) {
    uint32_t length = 16384;
    if (platform::EnumRegistryValue(key, index, name.data(), &length) != 0) break;
    RegistryValue value;
    out.names.emplace_back(name.data(), length);
    if (ReadValueOf(key, out.names.back().c_str(), value))
      out.values.push_back(std::move(value));
    else
      out.names.pop_back();
  }
}

void ReportValueDeletion(RegRoot root, const WChar* path, const WChar* name, uint32_t view,
                         const RegistryValue* before, uint32_t error) {
  if (!RunLogOn()) return;
  std::u16string key = std::u16string(RootName(root)) + path;
  if (error == 0 && before)
    LogLine({u"value deleted", ViewName(view), key.c_str(), u" | ", ValueName(name), u" | ", Describe(*before).c_str()});
  else if (error && !IsNotFound(error))
    LogFailure(u"RegDeleteValueW", error, {u"deleting ", key.c_str(), u" | ", ValueName(name), ViewSuffix(view)});
}

void ReportKeyDeletion(RegRoot root, const WChar* path, uint32_t view, const KeyContents& contents,
                       const WChar* call, uint32_t error) {
  if (!RunLogOn()) return;
  std::u16string key = std::u16string(RootName(root)) + path;
  if (error && !IsNotFound(error)) {
    LogFailure(call, error, {u"deleting ", key.c_str(), ViewSuffix(view)});
    return;
  }
  if (error) return;
  for (size_t i = 0; i < contents.names.size(); ++i)
    LogLine({u"value deleted", ViewName(view), key.c_str(), u" | ", ValueName(contents.names[i].c_str()), u" | ",
             Describe(contents.values[i]).c_str()});
  LogLine({u"key deleted", ViewName(view), key.c_str()});
}
