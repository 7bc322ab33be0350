/*
 * Writes the run log's lines about registry changes. ValueWriteWatch probes the path before a
 * write to learn how much of it existed and what the value held; Report then logs each key made,
 * from the top down, and the value as made, changed or failed. For key deletions, HoldKeyContents
 * logs each value into held lines, and ReportKeyDeletion hands them the outcome. ValueText renders
 * a value for these lines.
 */
#include "settings/registry_log.h"

#include <cstring>

#include "common/paths.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "platform/win_constants.h"

namespace {
// The bytes asked for on a value's first read; a larger value takes another query.
constexpr uint32_t kFirstTry = 256;

const char* RootName(RegRoot root) {
  return root == RegRoot::ClassesRoot ? "HKCR\\" : root == RegRoot::CurrentUser ? "HKCU\\" : "HKLM\\";
}

const WChar* ValueName(const WChar* name) { return name && name[0] ? name : u"(default)"; }

// "<what> (<view>): <root>" into head, the words of `what` one after the other.
void Head(char (&head)[64], std::initializer_list<const char*> what, uint32_t view, RegRoot root) {
  size_t n = 0;
  for (const char* s : what)
    while (*s) head[n++] = *s++;
  // Any view without the 64-bit flag, 0 included, is written as the 32-bit view.
  for (const char* s : {" (", (view & win::kKeyWow64_64Key) ? "64" : "32", "-bit view): ", RootName(root)})
    while (*s) head[n++] = *s++;
  head[n] = 0;
}

enum class Item { Key, Value };

// "<key|value> <verb> (<view>): <root><path>[ | <name> | <data>[ -> <new data>]]"
void Entry(Item item, const char* verb, uint32_t view, RegRoot root, const WChar* path, const WChar* name = nullptr,
           const WChar* data = nullptr, const WChar* newData = nullptr) {
  char head[64];
  Head(head, {item == Item::Key ? "key " : "value ", verb}, view, root);
  // Without data, only the path follows the head, as for keys; the arrow is passed only when new
  // data is given.
  if (!data)
    LogLine(head, {path});
  else
    LogLine(head, {path, u" | ", ValueName(name), u" | ", data, newData ? u" -> " : nullptr, newData});
}

// "failed: <call>, error <n>: <doing> (<view>): <root><path>[ | <name>]"
void Failure(const char* call, uint32_t error, const char* doing, uint32_t view, RegRoot root, const WChar* path,
             const WChar* name = nullptr) {
  char head[64];
  Head(head, {doing}, view, root);
  LogFailure(call, error, head, {path, name ? u" | " : nullptr, name ? ValueName(name) : nullptr});
}

// A value as the log tells it, cut to the buffer: texts in quotes with control characters as
// \xNN, a DWORD as its number, anything else as its type, size and first bytes.
struct ValueText {
  static constexpr size_t kCapacity = kPathCapacity + 16;
  WChar text[kCapacity];
  size_t length = 0;

  void Put(WChar c) {
    // One slot always stays free for the terminator, so the text is cut and still ended after each
    // unit.
    if (length + 1 < kCapacity) text[length++] = c;
    text[length] = 0;
  }
  void Put(const char* s) {
    while (*s) Put(WChar(*s++));
  }
  void Put(const WChar* s) {
    while (*s) Put(*s++);
  }
  void PutDigit(unsigned d) { Put(WChar(d < 10 ? u'0' + d : u'A' + d - 10)); }
  void PutHex(uint8_t byte) {
    PutDigit(byte >> 4);
    PutDigit(byte & 15);
  }
  ValueText(uint32_t type, const void* data, uint32_t size) {
    text[0] = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (type == win::kRegSz || type == win::kRegExpandSz) {
      if (type == win::kRegExpandSz) Put("expand ");
      Put(u'"');
      // Trailing zero units are dropped so the terminator does not show: the 6 bytes a 0 b 0 0 0
      // give a count of 2, the text ab. An odd last byte is ignored.
      size_t count = size / 2;
      while (count > 0 && bytes[2 * count - 2] == 0 && bytes[2 * count - 1] == 0) --count;
      for (size_t i = 0; i < count; ++i) {
        WChar c = WChar(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Units below 0x20 are shown as \xNN, so a tab becomes \x09.
        if (c >= 0x20) {
          Put(c);
        } else {
          Put(u'\\');
          Put(u'x');
          PutHex(uint8_t(c));
        }
      }
      Put(u'"');
      return;
    }
    // Only a DWORD of exactly four bytes is shown as a number; any other size falls to the raw
    // form.
    if (type == win::kRegDword && size == 4) {
      Put("dword ");
      Put(LogNumber(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24).text);
      return;
    }
    Put("type ");
    Put(LogNumber(type).text);
    Put(", ");
    Put(LogNumber(size).text);
    Put(" bytes:");
    for (uint32_t i = 0; i < size && i < 32; ++i) {
      Put(u' ');
      PutHex(bytes[i]);
    }
    if (size > 32) Put(" ...");
  }
  explicit ValueText(const RegistryValue& value) : ValueText(value.type, value.data.data(), uint32_t(value.data.size())) {}
};

bool Unchanged(const RegistryValue& before, uint32_t type, const void* data, uint32_t size) {
  // memcmp is skipped for empty data.
  return before.type == type && before.data.size() == size &&
         (size == 0 || std::memcmp(before.data.data(), data, size) == 0);
}
}  // namespace

bool ReadValueOf(platform::RegistryKey key, const WChar* name, RegistryValue& out) {
  // Most values fit the first try; a larger one (or one that grew meanwhile) is asked again.
  out.data.resize(kFirstTry);
  uint32_t size = kFirstTry;
  uint32_t error = platform::QueryRegistryValue(key, name, &out.type, out.data.data(), &size);
  // Each ERROR_MORE_DATA leaves the needed size in size: a 1000-byte value grows the buffer from
  // 256 to 1000 and is read again.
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
  // Walks up the path one backslash at a time until a prefix opens; length 0 means none of it
  // exists. For A\B\C with only A existing, C and B are cut off and existing becomes 1.
  for (;;) {
    platform::RegistryKey key = nullptr;
    if (length == 0 ||
        platform::OpenRegistryKey(platform::RootKey(root), part, win::kKeyQueryValue | view, &key) == 0) {
      // The value's former state is read only when the whole path opened, that is, when part and
      // path both end at length.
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
  if (createError) return Failure("RegCreateKeyExW", createError, "writing", view, root, path);
  // Each key below the one that existed was made, from the top down.
  WChar key[kRegPathCapacity];
  CopyText(key, path, kRegPathCapacity);
  // Past the existing prefix, each backslash or the end marks a key the create made: with existing
  // 1, A\B\C logs A\B and then A\B\C. A fully existing path logs none.
  for (size_t i = existing + 1; key[i - 1]; ++i) {
    if (key[i] != u'\\' && key[i] != 0) continue;
    WChar made = key[i];
    key[i] = 0;
    Entry(Item::Key, "made", view, root, key);
    key[i] = made;
  }
  ValueText after(type, data, size);
  // A value equal to its former state is not logged.
  if (setError)
    Failure("RegSetValueExW", setError, "writing", view, root, path, name);
  else if (!hadValue)
    Entry(Item::Value, "made", view, root, path, name, after.text);
  else if (!Unchanged(before, type, data, size))
    Entry(Item::Value, "changed", view, root, path, name, ValueText(before).text, after.text);
}

void HoldKeyContents(RegRoot root, const WChar* path, uint32_t view, platform::RegistryKey key) {
  if (!RunLogOn()) return;
  HoldLogLines();
  // Value names are at most 16,383 characters; one thread, so the room can be shared.
  static WChar name[16384];
  for (uint32_t index = 0;; ++index) {
    // Reset each round, because the enumeration overwrites length with the name's size.
    uint32_t length = 16384;
    RegistryValue value;
    if (platform::EnumRegistryValue(key, index, name, &length) != 0) break;
    if (ReadValueOf(key, name, value))
      Entry(Item::Value, "deleted", view, root, path, name, ValueText(value).text);
  }
}

void ReportValueDeletion(RegRoot root, const WChar* path, const WChar* name, uint32_t view,
                         const RegistryValue* before, uint32_t error) {
  if (!RunLogOn()) return;
  // A success is logged only when the former value is known; not-found errors are never logged.
  if (error == 0 && before)
    Entry(Item::Value, "deleted", view, root, path, name, ValueText(*before).text);
  else if (error && !win::IsNotFound(error))
    Failure("RegDeleteValueW", error, "deleting", view, root, path, name);
}

void ReportKeyDeletion(RegRoot root, const WChar* path, uint32_t view, const char* call, uint32_t error) {
  // Called before the log check, passing whether the deletion succeeded, so lines held by
  // HoldKeyContents are settled on every path.
  ReleaseLogLines(error == 0);
  if (!RunLogOn() || win::IsNotFound(error)) return;
  if (error)
    Failure(call, error, "deleting", view, root, path);
  else
    Entry(Item::Key, "deleted", view, root, path);
}
