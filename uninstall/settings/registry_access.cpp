/*
 * Routes each registry operation to the Windows registry, to the loaded settings file, or to
 * nowhere, and carries it out there. Every public operation starts with RouteOf, which loads the
 * settings file if needed, picks the route and composes the settings entry name. The registry side
 * then builds the path with MakeRegPath and tells the run log about writes and deletions through
 * the registry_log functions. Each call takes exactly one route, so a settings-file operation
 * never also touches the registry.
 */
#include "settings/registry_access.h"

#include <algorithm>

#include "common/strings.h"
#include "platform/win_constants.h"
#include "common/run_log.h"
#include "settings/registry_detail.h"
#include "settings/registry_log.h"
#include "settings/settings_format.h"
#include "settings/settings_redirect.h"

namespace {
// The four outcomes of RouteOf; every operation acts only on the one it is given.
enum class Route {
  Registry,      // the Windows registry
  SettingsFile,  // the product's own keys while a settings file is loaded
  Nowhere,       // the settings file keeps the registry switched off
  Unnamed,       // the settings entry's name does not fit, or no line could hold it: nothing is touched
};

// Where an operation goes; for the settings file `entry` receives the entry's name (a key's
// when `name` is null).
Route RouteOf(RegRoot root, const WChar* key, const WChar* name, WChar* entry) {
  // ensureLoaded comes first, so a settings file that has not been read yet is loaded before
  // isLoaded decides; with no file loaded, every operation goes to the registry.
  const SettingsRedirect& file = ActiveSettingsRedirect();
  file.ensureLoaded();
  if (!file.isLoaded()) return Route::Registry;
  // The file serves the settings root and the relative keys under HKCU and HKLM, and a null key
  // counts as relative: HKCU with key Setup and name ShellExt becomes the entry
  // HKCU\Setup\ShellExt, while HKCU with \Software\Other stays outside.
  bool ownArea = root == kSettingsRoot || root == RegRoot::CurrentUser || root == RegRoot::LocalMachine;
  if (ownArea && !(key && key[0] == u'\\'))
    return MakeSettingsName(root, key, name, entry, kSettingsNameCapacity) && FitsSettingsLine(entry)
               ? Route::SettingsFile
               : Route::Unnamed;
  // HKCR and absolute keys reach the registry only while the file's Integration flag is on.
  return file.integrationEnabled() ? Route::Registry : Route::Nowhere;
}

// With a log, a value is read before it is deleted.
uint32_t LoggedReadAccess() { return RunLogOn() ? win::kKeyQueryValue : 0; }

// Registry DWORDs are little-endian: bytes 34 12 00 00 give 0x1234.
uint32_t FromLittleEndian(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// What a write reports when it does not reach the registry.
uint32_t NotWritten(Route route) {
  // A write kept by the settings file, or dropped while the registry is switched off, counts as
  // done; only a name that could not be made is an error.
  return route == Route::Unnamed ? win::kErrorInvalidName : win::kErrorSuccess;
}
}  // namespace

bool ReachesRegistry(RegRoot root, const WChar* key) {
  // RouteOf may compose the entry name into this buffer, so it is needed even though the result is
  // discarded.
  WChar entry[kSettingsNameCapacity];
  return RouteOf(root, key, nullptr, entry) == Route::Registry;
}

bool KeyExists(RegRoot root, const WChar* key) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, nullptr, entry);
  if (route == Route::SettingsFile) return ActiveSettingsRedirect().any(entry, false);
  WChar path[kRegPathCapacity];
  platform::RegistryKey handle = nullptr;
  // On the registry side a key exists when it opens for querying; the handle is only closed. The
  // Nowhere and Unnamed routes give false.
  if (route != Route::Registry || !MakeRegPath(root, key, path, kRegPathCapacity) ||
      platform::OpenRegistryKey(platform::RootKey(root), path, win::kKeyQueryValue, &handle) != 0)
    return false;
  CloseKey(handle);
  return true;
}

uint32_t ReadDword(RegRoot root, const WChar* key, const WChar* name, uint32_t defaultValue) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, name, entry);
  if (route == Route::SettingsFile) {
    const WChar* text = ActiveSettingsRedirect().get(entry);
    // The entry's text is parsed as a 64-bit number and cut to its low 32 bits; a missing entry
    // gives the default.
    return text ? uint32_t(TextToInt64(text)) : defaultValue;
  }
  // Only the Registry route opens a key, so Nowhere and Unnamed fall through to the default.
  platform::RegistryKey handle = route == Route::Registry ? OpenKeyForRead(root, key) : nullptr;
  if (!handle) return defaultValue;
  // Zero-filled, so a value shorter than four bytes comes out zero-extended.
  uint8_t bytes[4] = {};
  uint32_t size = sizeof bytes;
  uint32_t error = platform::QueryRegistryValue(handle, name, nullptr, bytes, &size);
  CloseKey(handle);
  return error == 0 && size > 0 ? FromLittleEndian(bytes) : defaultValue;
}

bool ReadString(RegRoot root, const WChar* key, const WChar* name, WChar* out, const WChar* defaultText,
                size_t capacity) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, name, entry);
  // Checked before anything is copied to out, since even the default needs room for its
  // terminator.
  if (capacity == 0) return false;  // not even a terminator fits
  if (route == Route::SettingsFile) {
    const WChar* text = ActiveSettingsRedirect().get(entry);
    CopyText(out, text ? text : OrEmpty(defaultText), capacity);
    return true;
  }
  platform::RegistryKey handle = route == Route::Registry ? OpenKeyForRead(root, key) : nullptr;
  // The size is in bytes, two per unit, and capped so the product cannot overflow 32 bits: a
  // capacity of 260 asks for 520 bytes.
  uint32_t size = uint32_t(std::min<size_t>(capacity, UINT32_MAX / 2) * 2);
  bool read = handle && platform::QueryRegistryValue(handle, name, nullptr, out, &size) == 0;
  CloseKey(handle);
  // A missing key or value and the Unnamed route leave the default in out and answer false.
  if (!read) {
    CopyText(out, OrEmpty(defaultText), capacity);
    return route == Route::Nowhere;  // switched off, the default is the answer
  }
  // size now holds the bytes read. The terminator goes after the last whole unit, pulled back to
  // the last slot, so a value stored without its own terminator is still ended: 8 bytes read with
  // a capacity of 4 put it at out[3].
  out[std::min<size_t>(size / 2, capacity - 1)] = 0;
  return true;
}

uint32_t WriteString(RegRoot root, const WChar* key, const WChar* name, const WChar* text) {
  WChar entry[kSettingsNameCapacity];
  // A null text writes an empty string on either route.
  text = OrEmpty(text);
  Route route = RouteOf(root, key, name, entry);
  // A line break would end the entry early and turn the rest into a line of its own.
  if (route == Route::SettingsFile && !FitsSettingsLine(entry, text)) return win::kErrorInvalidData;
  if (route == Route::SettingsFile) ActiveSettingsRedirect().set(entry, text, SettingsKind::String);
  if (route != Route::Registry) return NotWritten(route);
  // The size counts the terminator: abc is written as 8 bytes.
  return SetKeyValue(root, key, name, win::kRegSz, text, uint32_t((TextLength(text) + 1) * sizeof(WChar)));
}

uint32_t WriteDword(RegRoot root, const WChar* key, const WChar* name, uint32_t value) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, name, entry);
  if (route == Route::SettingsFile) {
    WChar digits[16];
    // Widened to int64, the value stays non-negative, so 4294967295 is stored as that number and
    // not as -1; 16 units hold its 10 digits at most.
    Int64ToText(int64_t(value), digits, 16);
    ActiveSettingsRedirect().set(entry, digits, SettingsKind::Plain);
  }
  if (route != Route::Registry) return NotWritten(route);
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  return SetKeyValue(root, key, name, win::kRegDword, bytes, sizeof bytes);
}

void DeleteValue(RegRoot root, const WChar* key, const WChar* name) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, name, entry);
  if (route == Route::SettingsFile) ActiveSettingsRedirect().remove(entry, true);
  WChar path[kRegPathCapacity];
  // Opened in the program's own view, with read access added only while logging, so the old value
  // can be read first.
  platform::RegistryKey handle = nullptr;
  if (route != Route::Registry || !MakeRegPath(root, key, path, kRegPathCapacity) ||
      platform::OpenRegistryKey(platform::RootKey(root), path, win::kKeyWrite | LoggedReadAccess(), &handle) != 0)
    return;
  RegistryValue before;
  // The former value is read only with a log, and only a value that was read is logged as deleted.
  bool known = RunLogOn() && ReadValueOf(handle, name, before);
  ReportValueDeletion(root, path, name, 0, known ? &before : nullptr, platform::DeleteRegistryValue(handle, name));
  CloseKey(handle);
}

void DeleteKey(RegRoot root, const WChar* key, uint32_t view) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, nullptr, entry);
  if (route == Route::SettingsFile) ActiveSettingsRedirect().remove(entry, false);
  WChar path[kRegPathCapacity];
  if (route != Route::Registry || !MakeRegPath(root, key, path, kRegPathCapacity)) return;
  platform::RegistryKey handle = nullptr;
  // With a log, the key's values are held before deletion, so they are reported against the
  // deletion's outcome.
  if (RunLogOn() &&
      platform::OpenRegistryKey(platform::RootKey(root), path, win::kKeyQueryValue | view, &handle) == 0) {
    HoldKeyContents(root, path, view, handle);
    CloseKey(handle);
  }
  // View 0 uses RegDeleteKeyW; any other view needs RegDeleteKeyExW to reach a key written in that
  // view.
  if (view == 0)
    ReportKeyDeletion(root, path, 0, "RegDeleteKeyW", platform::DeleteRegistryKey(platform::RootKey(root), path));
  else
    ReportKeyDeletion(root, path, view, "RegDeleteKeyExW",
                      platform::DeleteRegistryKeyInView(platform::RootKey(root), path, view));
}

void DeleteKeyTree(RegRoot root, const WChar* key) {
  WChar entry[kSettingsNameCapacity];
  Route route = RouteOf(root, key, nullptr, entry);
  if (route == Route::SettingsFile) ActiveSettingsRedirect().remove(entry, false);
  WChar path[kRegPathCapacity];
  if (route == Route::Registry && MakeRegPath(root, key, path, kRegPathCapacity))
    DeleteRegistryTree(root, path);
}

uint32_t ReadDwordHKCU(const WChar* key, const WChar* name, uint32_t defaultValue) {
  return ReadDword(RegRoot::CurrentUser, key, name, defaultValue);
}

bool ReadStringHKCU(const WChar* key, const WChar* name, WChar* out, const WChar* defaultText,
                    size_t capacity) {
  return ReadString(RegRoot::CurrentUser, key, name, out, defaultText, capacity);
}

uint32_t WriteStringHKCU(const WChar* key, const WChar* name, const WChar* text) {
  return WriteString(RegRoot::CurrentUser, key, name, text);
}

uint32_t WriteDwordHKCU(const WChar* key, const WChar* name, uint32_t value) {
  return WriteDword(RegRoot::CurrentUser, key, name, value);
}

void DeleteValueHKCU(const WChar* key, const WChar* name) { DeleteValue(RegRoot::CurrentUser, key, name); }

void ResetRegistryAccess() {
  // Clears the view set by SetRegistryView and returns the settings file hooks to their default.
  SetRegistryView(0);
  UseSettingsRedirect(nullptr);
}
