#pragma once
// What a run of the tool changes: the registry parts it writes (HKCR, HKLM\Software in both
// views, HKCU\Software), the shortcut folders, the installation folder and the files scheduled
// for deletion at restart, taken as entries before and after, compared, and told as a report.
// Shared by the full-cycle test and the demo of scripts/run.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct SnapshotEntry {
  enum Kind : wchar_t { Key = L'K', Value = L'V', File = L'F', Scheduled = L'P' };
  Kind kind = Key;
  std::wstring scope;  // "HKCR", "HKLM\Software (32-bit view)", "Shortcuts", ...
  std::wstring path;   // below the scope; a full path for files
  std::wstring name;   // a value's name ("" is the default value)
  std::wstring data;   // a value's type and data, a file's size or a shortcut's target
};

// Keyed by kind, scope, path and name, so that the order is the order of a report.
using Snapshot = std::map<std::wstring, SnapshotEntry>;

// The scopes of a snapshot.
extern const wchar_t* const kScopeClasses;
extern const wchar_t* const kScopeMachine32;
extern const wchar_t* const kScopeMachine64;
extern const wchar_t* const kScopeUser;
extern const wchar_t* const kScopeShortcuts;
extern const wchar_t* const kScopeInstallation;
extern const wchar_t* const kScopeScheduled;

// The whole state; `installation` is the product's folder (may be missing). COM must be
// initialised (shortcut targets are read through IShellLinkW).
Snapshot TakeSnapshot(const std::wstring& installation);

bool SaveSnapshot(const Snapshot& snapshot, const std::wstring& file);
bool LoadSnapshot(const std::wstring& file, Snapshot& snapshot);

struct SnapshotChange {
  enum Kind { Added, Removed, Changed };
  Kind kind;
  SnapshotEntry before;  // empty for Added
  SnapshotEntry after;   // empty for Removed
};

// What differs, in report order. A change seen through the 64-bit view is left out when the
// 32-bit view (or HKCR, for Classes) shows the same change: most keys are shared by both views.
std::vector<SnapshotChange> CompareSnapshots(const Snapshot& before, const Snapshot& after);

// A short text for a person: the registry keys and values added, changed and removed, the
// shortcuts made and removed, the files deleted, made or scheduled for deletion at restart.
std::wstring DescribeChanges(const std::vector<SnapshotChange>& changes);

// One line of a change, as the report and test failures show it.
std::wstring DescribeChange(const SnapshotChange& change);
