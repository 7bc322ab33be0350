/*
 * Turns the changes between two snapshots into the work table that work_table.h reads back.
 * Registry changes in the four registry scopes, and shortcuts and folders added or removed, become
 * tab-separated lines. Values are parsed back from the snapshot's quoted text form. The text is
 * then written as UTF-8.
 */
#include "wine/cycle/work_table.h"

#include "wine/cycle/system_snapshot.h"
#include "wine/process_driver.h"

namespace {
// Scopes outside the registry answer nullptr, which sends WriteWorkTable on to the shortcut
// branch.
const wchar_t* ScopeCode(const std::wstring& scope) {
  if (scope == kScopeClasses) return L"CR";
  if (scope == kScopeMachine32) return L"LM32";
  if (scope == kScopeMachine64) return L"LM64";
  if (scope == kScopeUser) return L"CU";
  return nullptr;
}

// The text of a snapshot's quoted string: "..." with control characters as \xNN.
std::wstring Unquote(const std::wstring& quoted) {
  std::wstring out;
  // Starting at 1 and stopping before the last character drops the surrounding quotes. The check i
  // + 4 < size makes sure two hex digits and the closing quote follow "\x", so "\x09" (six
  // characters) gives a tab.
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == L'\\' && i + 4 < quoted.size() && quoted[i + 1] == L'x') {
      out += wchar_t(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

// A snapshot's description of a value as the table's type and data fields; empty for data the
// table does not carry (binary values).
std::wstring TypedData(const std::wstring& data) {
  if (!data.empty() && data[0] == L'"') return L"sz\t" + Unquote(data);
  // substr(7) keeps the opening quote, which Unquote then strips.
  if (data.rfind(L"expand \"", 0) == 0) return L"expand\t" + Unquote(data.substr(7));
  if (data.rfind(L"dword ", 0) == 0) return L"dword\t" + data.substr(6);
  if (data.rfind(L"multi [", 0) == 0) {
    std::wstring out = L"multi", rest = data.substr(7);
    for (size_t a = 0; a < rest.size() && rest[a] == L'"';) {
      size_t b = rest.find(L"\", \"", a);
      // b is the closing quote of a string, and a = b + 3 skips ", " to the next opening quote.
      // For rest `"a", "b"]` the parts are `"a"` at 0..2 and `"b"` at 5..7. For "multi []" no
      // string is added.
      if (b == std::wstring::npos) b = rest.size() - 2;  // the closing quote before ']'
      out += L"\t" + Unquote(rest.substr(a, b + 1 - a));
      a = b + 3;
    }
    return out;
  }
  return L"";
}

bool IsShortcut(const std::wstring& path) {
  return path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".lnk") == 0;
}
}  // namespace

bool WriteWorkTable(const std::vector<SnapshotChange>& changes, const std::wstring& file) {
  std::wstring text;
  for (const SnapshotChange& c : changes) {
    bool removed = c.kind == SnapshotChange::Removed;
    const SnapshotEntry& e = removed ? c.before : c.after;
    // A tab or newline would split fields or lines, so such entries are left out.
    if (e.data.find_first_of(L"\t\n") != std::wstring::npos || e.path.find_first_of(L"\t\n") != std::wstring::npos)
      continue;
    if (const wchar_t* scope = ScopeCode(e.scope)) {
      // Keys have no data, so only added or removed keys get lines.
      if (e.kind == SnapshotEntry::Key && c.kind != SnapshotChange::Changed)
        text += std::wstring(removed ? L"k\t" : L"K\t") + scope + L"\t" + e.path + L"\n";
      if (e.kind != SnapshotEntry::Value) continue;
      if (removed) {
        text += std::wstring(L"v\t") + scope + L"\t" + e.path + L"\t" + e.name + L"\n";
      } else if (std::wstring typed = TypedData(e.data); !typed.empty()) {
        text += std::wstring(L"V\t") + scope + L"\t" + e.path + L"\t" + e.name + L"\t" + typed + L"\n";
      }
    } else if (e.scope == kScopeShortcuts && c.kind != SnapshotChange::Changed) {
      if (e.data == L"folder")
        text += (removed ? L"f\t" : L"F\t") + e.path + L"\n";
      else if (IsShortcut(e.path))
        text += removed ? L"l\t" + e.path + L"\n" : L"L\t" + e.path + L"\t" + e.data.substr(12) + L"\n";  // "shortcut to "
    }
  }
  FILE* f = _wfopen(file.c_str(), L"wb");
  if (!f) return false;
  // Opened in binary mode, so "\n" stays a bare newline.
  std::string bytes = Utf8(text);
  fwrite(bytes.data(), 1, bytes.size(), f);
  return fclose(f) == 0;
}
