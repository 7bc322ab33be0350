/*
 * Builds registry key paths and settings-entry names in caller buffers, each through JoinText,
 * which fills a buffer only when the whole result and its terminator fit.
 */
#include "common/strings.h"
#include "settings/registry_detail.h"

namespace {
constexpr WChar kProductKey[] = u"Software\\Norvex";

bool IsProductRoot(RegRoot root) { return root == RegRoot::CurrentUser || root == RegRoot::LocalMachine; }
}  // namespace

bool JoinText(WChar* out, size_t capacity, std::initializer_list<const WChar*> parts) {
  size_t length = 0;
  for (const WChar* part : parts) length += TextLength(OrEmpty(part));
  // The parts are measured first, so a result that does not fit leaves out empty rather than cut
  // short. A length equal to capacity also fails, for want of the terminator.
  if (capacity == 0) return false;
  out[0] = 0;
  if (length >= capacity) return false;
  for (const WChar* part : parts) AppendText(out, OrEmpty(part), capacity);
  return true;
}

bool MakeRegPath(RegRoot root, const WChar* key, WChar* out, size_t capacity) {
  key = OrEmpty(key);
  // Only the two product roots go under the product key. There, a leading backslash names a path
  // from the root itself.
  if (!IsProductRoot(root)) return JoinText(out, capacity, {key});
  if (key[0] == u'\\') return JoinText(out, capacity, {key + 1});
  if (key[0] == 0) return JoinText(out, capacity, {kProductKey});
  return JoinText(out, capacity, {kProductKey, u"\\", key});
}

bool MakeSettingsName(RegRoot root, const WChar* key, const WChar* name, WChar* out, size_t capacity) {
  const WChar* area = root == RegRoot::CurrentUser    ? u"HKCU\\"
                      : root == RegRoot::LocalMachine ? u"HKLM\\"
                                                      : u"";
  key = OrEmpty(key);
  size_t keyLength = TextLength(key);
  // An empty key after an area counts as ending in a backslash: (CurrentUser, "", "Flag") gives
  // HKCU\Flag, and (CurrentUser, "Setup", "Flag") gives HKCU\Setup\Flag.
  WChar last = keyLength > 0 ? key[keyLength - 1] : area[0] ? u'\\' : 0;
  const WChar* separator = last != 0 && last != u'\\' ? u"\\" : u"";
  return JoinText(out, capacity, {area, key, separator, name});
}
