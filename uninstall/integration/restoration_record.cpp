/*
 * Keeps one record per HKCR class key the archiver takes over, under HKLM's restore key, and gives
 * the former state back from it. LoadRecord reads a record, which counts only with its "Key" flag.
 * Record builds a fresh state from HKCR and keeps from the loaded record the parts that HKCR now
 * shows as the archiver's own. It writes only when the two differ. WriteRecord writes "Key" last
 * and drops the record on any failure, and the removals prune parent keys that are left without
 * values.
 */
#include "integration/restoration_record.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "common/strings.h"
#include "integration/integration_names.h"
#include "platform/registry.h"
#include "platform/win_constants.h"
#include "settings/registry_values.h"

namespace {
constexpr RegRoot kHkcr = RegRoot::ClassesRoot;
constexpr RegRoot kHklm = RegRoot::LocalMachine;
// A value on the restore key itself, not a record: while it is there, DeleteIfEmpty keeps the
// restore key.
constexpr WChar kOwnKeysValue[] = u"SettingsInRegistry";
constexpr WChar kProductMachineKey[] = u"\\Software\\Norvex";

using Values = std::vector<std::pair<std::u16string, RegistryValue>>;

// complete false stands for no record at all; the defaulted equality compares every field, vectors
// included, so Record can tell when nothing changed.
struct PriorState {
  bool complete = false;
  bool keyExisted = false;
  bool hasDefault = false;
  RegistryValue defaultValue;
  bool shellNewRecorded = false;
  bool shellNewExisted = false;
  Values shellNew;
  friend bool operator==(const PriorState&, const PriorState&) = default;
};

std::u16string RecordKey(const WChar* key) { return std::u16string(kRestoreKey) + u"\\" + key; }
std::u16string ShellNewOf(const std::u16string& key) { return key + u"\\ShellNew"; }

RegistryValue Dword(uint32_t value) {
  // Little-endian bytes, as REG_DWORD stores them: 1 becomes 01 00 00 00.
  return {win::kRegDword, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

// False, with out untouched, when the value is missing, not a DWORD or not four bytes; any nonzero
// byte reads as true.
bool ReadFlag(const std::u16string& key, const WChar* name, bool& out) {
  RegistryValue value;
  if (!ReadRegistryValue(kHklm, key.c_str(), name, value) || value.type != win::kRegDword || value.data.size() != 4)
    return false;
  out = value.data[0] | value.data[1] | value.data[2] | value.data[3];
  return true;
}

bool ReadAllValues(RegRoot root, const std::u16string& key, Values& out) {
  std::vector<std::u16string> names;
  if (!ListRegistryValues(root, key.c_str(), names)) return false;
  for (const std::u16string& name : names) {
    RegistryValue value;
    if (!ReadRegistryValue(root, key.c_str(), name.c_str(), value)) return false;
    out.emplace_back(name, std::move(value));
  }
  return true;
}

PriorState LoadRecord(const WChar* key) {
  PriorState state;
  const std::u16string record = RecordKey(key);
  // Without the "Key" flag the default state comes back, with complete false, whatever else the
  // record holds.
  if (!ReadFlag(record, u"Key", state.keyExisted)) return state;
  state.hasDefault = ReadRegistryValue(kHklm, record.c_str(), u"Default", state.defaultValue);
  // A New-menu key that had no values leaves no key of them in the record.
  const std::u16string shellNew = ShellNewOf(record);
  // The ShellNew part counts only when its flag reads and, if the subkey is there, every value in
  // it reads too.
  state.shellNewRecorded = ReadFlag(record, u"ShellNew", state.shellNewExisted) &&
                           (!KeyExists(kHklm, shellNew.c_str()) || ReadAllValues(kHklm, shellNew, state.shellNew));
  state.complete = true;
  return state;
}

bool IsTextValue(const RegistryValue& value) {
  return value.type == win::kRegSz || value.type == win::kRegExpandSz;
}

// The value's text up to its terminator (or its end).
std::u16string TextOf(const RegistryValue& value) {
  std::u16string text;
  // Little-endian UTF-16 units; a lone trailing byte is dropped.
  for (size_t at = 0; at + 1 < value.data.size(); at += 2) {
    const WChar c = WChar(value.data[at] | value.data[at + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

// A New-menu entry that copies one of the archiver's templates, wherever it was installed.
bool HoldsOwnTemplate(const std::u16string& shellNewKey) {
  RegistryValue fileName;
  if (!ReadRegistryValue(kHkcr, shellNewKey.c_str(), u"FileName", fileName) || !IsTextValue(fileName)) return false;
  const std::u16string path = TextOf(fileName);
  const WChar* name = PointToName(path.c_str());
  // Only the file name part is compared, case aside, so a template in any folder counts.
  return CompareNoCase(name, kNvxTemplateName) == 0 || CompareNoCase(name, kZipTemplateName) == 0;
}

// A key with no values goes (DeleteKey leaves one that has subkeys); one that cannot be listed
// stays.
bool DeleteIfEmpty(RegRoot root, const WChar* key) {
  std::vector<std::u16string> names;
  // True once the key lists no values, whether or not the delete then took.
  if (!ListRegistryValues(root, key, names) || !names.empty()) return false;
  DeleteKey(root, key);
  return true;
}

// The record of one key goes; so do the record's key and the product's machine key once they hold
// nothing else.
void DropRecord(const std::u16string& record) {
  DeleteKeyTree(kHklm, record.c_str());
  // The machine key is tried only when no other record and no setup flag kept the restore key.
  if (DeleteIfEmpty(kHklm, kRestoreKey)) DeleteIfEmpty(kHklm, kProductMachineKey);
}

bool WriteRecord(const std::u16string& record, const PriorState& state, bool withShellNew) {
  // Cleared first so no value of the older record survives into the new one.
  if (KeyExists(kHklm, record.c_str())) DeleteKeyTree(kHklm, record.c_str());
  bool written = !state.hasDefault || WriteRegistryValue(kHklm, record.c_str(), u"Default", state.defaultValue) == 0;
  if (withShellNew) {
    for (const auto& [name, value] : state.shellNew)
      written = written && WriteRegistryValue(kHklm, ShellNewOf(record).c_str(), name.c_str(), value) == 0;
    written = written && WriteRegistryValue(kHklm, record.c_str(), u"ShellNew", Dword(state.shellNewExisted)) == 0;
  }
  // Last: only a record that holds everything counts.
  written = written && WriteRegistryValue(kHklm, record.c_str(), u"Key", Dword(state.keyExisted)) == 0;
  if (written) return true;
  DropRecord(record);
  return false;
}
}  // namespace

bool HoldsOwnNewEntry(const WChar* key) { return HoldsOwnTemplate(ShellNewOf(key)); }

bool HoldsOwnProgId(const WChar* key) {
  RegistryValue value;
  if (!ReadRegistryValue(kHkcr, key, nullptr, value) || !IsTextValue(value)) return false;
  const std::u16string progId = TextOf(value);
  for (const WChar* own : {kArchiveProgId, kZipProgId, kRecoveryProgId})
    if (CompareNoCase(progId.c_str(), own) == 0) return true;
  return false;
}

namespace {
// The record of `key` from what it is now, keeping from `earlier` the parts that are the
// archiver's own already; written only when something changed, since a record that cannot be
// rewritten is lost.
bool Record(const WChar* key, bool withShellNew, const PriorState& earlier) {
  PriorState state;
  state.complete = true;
  // The key already names the archiver's ProgID, so its current default is the archiver's and the
  // earlier record holds the real prior one. For example, a second setup keeps the other ProgID
  // that the first setup recorded for .zip.
  if (earlier.complete && HoldsOwnProgId(key)) {
    state.keyExisted = earlier.keyExisted;
    state.hasDefault = earlier.hasDefault;
    state.defaultValue = earlier.defaultValue;
  } else {
    state.keyExisted = KeyExists(kHkcr, key);
    state.hasDefault = ReadRegistryValue(kHkcr, key, nullptr, state.defaultValue);
  }
  if (withShellNew) {
    state.shellNewRecorded = true;
    const std::u16string shellNew = ShellNewOf(key);
    const bool own = HoldsOwnTemplate(shellNew);
    // An own template with an earlier ShellNew record keeps that record; otherwise the current key
    // is read, including an entry another program put there since.
    if (own && earlier.shellNewRecorded) {
      state.shellNewExisted = earlier.shellNewExisted;
      state.shellNew = earlier.shellNew;
    } else {
      state.shellNewExisted = KeyExists(kHkcr, shellNew.c_str());
      if (state.shellNewExisted && !ReadAllValues(kHkcr, shellNew, state.shellNew)) return false;
      // The archiver's own entry, left without an earlier record, is nobody's to give back.
      if (own)
        std::erase_if(state.shellNew,
                      [](const auto& entry) { return CompareNoCase(entry.first.c_str(), u"FileName") == 0; });
    }
  } else if (earlier.complete) {
    // When ShellNew is not recorded now, an earlier ShellNew part is carried over so that the
    // rewrite does not lose it.
    state.shellNewRecorded = earlier.shellNewRecorded;
    state.shellNewExisted = earlier.shellNewExisted;
    state.shellNew = earlier.shellNew;
  }
  // Skipping an unchanged record avoids WriteRecord's clear-and-rewrite, which on failure would
  // lose a sound record.
  if (state == earlier) return true;
  return WriteRecord(RecordKey(key), state, state.shellNewRecorded);
}
}  // namespace

bool RecordPriorState(const WChar* key, bool withShellNew) { return Record(key, withShellNew, LoadRecord(key)); }

bool RecordPriorNewEntry(const WChar* key) {
  const PriorState earlier = LoadRecord(key);
  return !earlier.complete || Record(key, true, earlier);
}

bool GiveBackFromRecord(const WChar* key, bool newEntry, bool whole) {
  const PriorState state = LoadRecord(key);
  if (!state.complete) return false;
  const std::u16string shellNew = ShellNewOf(key);
  // Only while the New-menu key still copies an own template: its FileName goes, the recorded
  // values come back, and a key that did not exist goes once it has no values.
  if (newEntry && state.shellNewRecorded && HoldsOwnTemplate(shellNew)) {
    DeleteValue(kHkcr, shellNew.c_str(), u"FileName");
    for (const auto& [name, value] : state.shellNew) WriteRegistryValue(kHkcr, shellNew.c_str(), name.c_str(), value);
    if (!state.shellNewExisted) DeleteIfEmpty(kHkcr, shellNew.c_str());
  }
  if (!whole) return true;
  if (HoldsOwnProgId(key)) {
    if (state.hasDefault)
      WriteRegistryValue(kHkcr, key, nullptr, state.defaultValue);
    else
      DeleteValue(kHkcr, key, nullptr);
  }
  // The key goes only when no value is left in it, so whatever another program wrote keeps it; the
  // record is dropped either way.
  if (!state.keyExisted) DeleteIfEmpty(kHkcr, key);
  DropRecord(RecordKey(key));
  return true;
}

// Writes true whenever asked, but writes false only when no flag is there yet, so a recorded true
// is never turned off.
void NoteSetupRun(bool ownKeysInRegistry) {
  bool earlier = false;
  // Once in the registry, they stay to be removed there.
  if (ownKeysInRegistry || !ReadFlag(kRestoreKey, kOwnKeysValue, earlier))
    WriteRegistryValue(kHklm, kRestoreKey, kOwnKeysValue, Dword(ownKeysInRegistry));
}

bool OwnKeysWereInRegistry() {
  bool inRegistry = false;
  return ReadFlag(kRestoreKey, kOwnKeysValue, inRegistry) && inRegistry;
}

bool RestorationRecordExists() {
  platform::RegistryKey handle = nullptr;
  // The + 1 skips the leading backslash of the absolute form; a key holding only the setup flag
  // counts too.
  if (platform::OpenRegistryKey(platform::RootKey(kHklm), kRestoreKey + 1, win::kKeyQueryValue, &handle) != 0)
    return false;
  platform::CloseRegistryKey(handle);
  return true;
}

void ForgetAllRecords() {
  DeleteKeyTree(kHklm, kRestoreKey);
  DeleteIfEmpty(kHklm, kProductMachineKey);
}
