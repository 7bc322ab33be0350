/*
 * Records the parts of a Windows system that an installer touches, compares two records and
 * renders the differences as text. TakeSnapshot fills a Snapshot keyed by scope, path, kind and
 * name (MapKey) from four registry scopes, the desktop and Start-menu folders, an installation
 * folder and the pending restart operations. SaveSnapshot and LoadSnapshot write and read a
 * snapshot as escaped tab-separated UTF-8 lines. CompareSnapshots merges two snapshots in key
 * order into Added, Removed and Changed entries and drops 64-bit-view repeats. DescribeChanges
 * groups those changes by key and folds alike lines into a short report.
 */
#include "wine/cycle/system_snapshot.h"

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwctype>
#include <set>

#include "wine/process_driver.h"

const wchar_t* const kScopeClasses = L"HKCR";
const wchar_t* const kScopeMachine32 = L"HKLM\\Software (32-bit view)";
const wchar_t* const kScopeMachine64 = L"HKLM\\Software (64-bit view)";
const wchar_t* const kScopeUser = L"HKCU\\Software";
const wchar_t* const kScopeShortcuts = L"Shortcuts";
const wchar_t* const kScopeInstallation = L"Installation folder";
const wchar_t* const kScopeScheduled = L"Scheduled at restart";

namespace {
// Separates the fields of a map key so that neighbouring fields cannot run together.
constexpr wchar_t kSeparator = L'\x01';

// Orders entries by scope, then path, then kind, then name, so a key's own entry and its values
// sit next to each other; CompareSnapshots keeps that order and DescribeChanges groups on it.
std::wstring MapKey(const SnapshotEntry& e) {
  return e.scope + kSeparator + e.path + kSeparator + wchar_t(e.kind) + kSeparator + e.name;
}

// When the key is already present, the existing entry is kept and the new one is dropped, because
// emplace does not overwrite.
void Add(Snapshot& s, SnapshotEntry e) {
  std::wstring key = MapKey(e);
  s.emplace(std::move(key), std::move(e));
}

// Control characters become \xNN, so a tab becomes \x09; quotes and backslashes are left as they
// are.
std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c < 0x20) {
      wchar_t code[8];
      swprintf(code, 8, L"\\x%02X", unsigned(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out + L"\"";
}

// Renders registry data as comparable text. Strings are quoted with trailing nulls removed, a
// 4-byte DWORD is shown in decimal and a multi-string as a bracketed list. Anything else shows its
// type, its size and its first 32 bytes in hex, so REG_BINARY 01 02 03 gives "type 3, 3 bytes: 01
// 02 03".
std::wstring DescribeData(DWORD type, const BYTE* bytes, DWORD size) {
  const auto* chars = reinterpret_cast<const wchar_t*>(bytes);
  // An odd trailing byte is ignored when the data is read as characters.
  size_t count = size / sizeof(wchar_t);
  wchar_t number[64];
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::wstring text(chars, count);
      while (!text.empty() && text.back() == 0) text.pop_back();
      return (type == REG_EXPAND_SZ ? L"expand " : L"") + Quoted(text);
    }
    case REG_DWORD:
      // A DWORD value of any other size falls through to the hex dump.
      if (size == 4) {
        swprintf(number, 64, L"dword %lu", static_cast<unsigned long>(*reinterpret_cast<const DWORD*>(bytes)));
        return number;
      }
      break;
    case REG_MULTI_SZ: {
      std::wstring out = L"multi [";
      std::wstring item;
      bool first = true;
      for (size_t i = 0; i < count; ++i) {
        if (chars[i] != 0) {
          item += chars[i];
          continue;
        }
        // An empty string followed by the end or by another null is the list terminator; for
        // example, "a\0b\0\0" gives multi ["a", "b"].
        if (item.empty() && (i + 1 == count || chars[i + 1] == 0)) break;
        out += (first ? L"" : L", ") + Quoted(item);
        first = false;
        item.clear();
      }
      return out + L"]";
    }
    default:
      break;
  }
  swprintf(number, 64, L"type %lu, %lu bytes:", static_cast<unsigned long>(type), static_cast<unsigned long>(size));
  std::wstring out = number;
  for (DWORD i = 0; i < size && i < 32; ++i) {
    swprintf(number, 64, L" %02X", unsigned(bytes[i]));
    out += number;
  }
  return size > 32 ? out + L" ..." : out;
}

// Describes one registry tree to dump: its label in the snapshot, the view flags added to every
// open, and the child names to leave out.
struct RegistryScope {
  const wchar_t* scope;
  REGSAM view;
  // A child of the scope's root that another scope shows ("Classes" is HKCR), or a key name
  // left out at every depth ("Wow6432Node" in the 64-bit view is the 32-bit view).
  const wchar_t* skipAtTop;
  const wchar_t* skipEverywhere;
};

void DumpKey(HKEY key, const RegistryScope& scope, const std::wstring& path, Snapshot& out) {
  DWORD subkeyCount = 0, longestSubkey = 0, valueCount = 0, longestName = 0, longestData = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &longestSubkey, nullptr, &valueCount, &longestName,
                   &longestData, nullptr, nullptr);
  // Sized from the longest value and subkey names, with slack for the terminator; a longer value
  // name found later grows the buffer below.
  std::vector<wchar_t> name(std::max<DWORD>(longestName, longestSubkey) + 2 + 256);
  std::vector<BYTE> data(longestData + 16);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(name.size()), dataSize = DWORD(data.size()), type = 0;
    LONG result = RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    // The buffers were too small, so both grow and the same index is retried, since --i cancels
    // the loop's ++i.
    if (result == ERROR_MORE_DATA) {
      name.resize(name.size() * 2 + 16384);
      data.resize(std::max<size_t>(data.size() * 2, dataSize + 16));
      --i;
      continue;
    }
    // ERROR_NO_MORE_ITEMS, or any other failure, ends the value list.
    if (result != ERROR_SUCCESS) break;
    Add(out, {SnapshotEntry::Value, scope.scope, path, std::wstring(name.data(), nameSize),
              DescribeData(type, data.data(), dataSize)});
  }
  // All subkey names are collected before any child is opened and dumped.
  std::vector<std::wstring> children;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name.data(), nameSize);
  }
  for (const std::wstring& child : children) {
    // The top-level skip applies only at the scope's root (empty path), while the other skip
    // matches at every depth; both compare without case.
    if (path.empty() && scope.skipAtTop && _wcsicmp(child.c_str(), scope.skipAtTop) == 0) continue;
    if (scope.skipEverywhere && _wcsicmp(child.c_str(), scope.skipEverywhere) == 0) continue;
    HKEY sub = nullptr;
    // A child that cannot be opened is left out entirely, with neither its key entry nor its
    // contents.
    if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ | scope.view, &sub) != ERROR_SUCCESS) continue;
    std::wstring childPath = path.empty() ? child : path + L"\\" + child;
    // The key's own entry is added before its contents, with an empty name and empty data. Paths
    // are relative to the scope's root, so the root's own values have an empty path.
    Add(out, {SnapshotEntry::Key, scope.scope, childPath, L"", L""});
    DumpKey(sub, scope, childPath, out);
    RegCloseKey(sub);
  }
}

// A root that cannot be opened adds nothing.
void DumpRegistry(HKEY root, const wchar_t* subkey, const RegistryScope& scope, Snapshot& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_READ | scope.view, &key) != ERROR_SUCCESS) return;
  DumpKey(key, scope, L"", out);
  RegCloseKey(key);
}

// Returns the target stored in a .lnk file. It returns an empty string when the COM object cannot
// be created on this thread or the file cannot be loaded or read. SLGP_RAWPATH gives the path
// without expanding environment variables.
std::wstring ShortcutTarget(const std::wstring& file) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return L"";
  std::wstring target;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t path[MAX_PATH * 2] = {};
    if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH * 2, nullptr, SLGP_RAWPATH)))
      target = path;
    persist->Release();
  }
  link->Release();
  return target;
}

// Records every file and folder below folder, each folder's own entries before those of its
// subfolders. A folder's data is "folder", a shortcut's is its target and any other file's is its
// size, so a rewrite that keeps the size is not seen as a change. A folder that cannot be listed
// adds nothing.
void DumpFolder(const std::wstring& folder, const wchar_t* scope, Snapshot& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> subfolders;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Add(out, {SnapshotEntry::File, scope, path, L"", L"folder"});
      subfolders.push_back(path);
      continue;
    }
    std::wstring data;
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && _wcsicmp(name.c_str() + dot, L".lnk") == 0) {
      data = L"shortcut to " + ShortcutTarget(path);
    } else {
      wchar_t size[40];
      swprintf(size, 40, L"%llu bytes",
               (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
      data = size;
    }
    Add(out, {SnapshotEntry::File, scope, path, L"", data});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& sub : subfolders) DumpFolder(sub, scope, out);
}

// Records the source-target pairs of PendingFileRenameOperations as one Scheduled entry per
// source; a missing value adds nothing.
void DumpScheduled(Snapshot& out) {
  const wchar_t* key = L"System\\CurrentControlSet\\Control\\Session Manager";
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS)
    return;
  // Two zeroed spare characters keep the walk below null-terminated even if the stored data lacks
  // its final nulls.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, 0);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                   &size) != ERROR_SUCCESS)
    return;
  // Pairs of source and target; an empty target deletes the source.
  std::vector<std::wstring> strings;
  for (size_t i = 0; i < size / sizeof(wchar_t);) {
    std::wstring s = data.data() + i;
    strings.push_back(s);
    i += s.size() + 1;
  }
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    std::wstring source = strings[i];
    if (source.rfind(L"\\??\\", 0) == 0) source.erase(0, 4);
    if (source.empty()) continue;
    std::wstring target = strings[i + 1];
    if (target.rfind(L"!", 0) == 0) target.erase(0, 1);
    if (target.rfind(L"\\??\\", 0) == 0) target.erase(0, 4);
    Add(out, {SnapshotEntry::Scheduled, kScopeScheduled, source, L"",
              target.empty() ? L"deleted at restart" : L"moved at restart to " + target});
  }
}

// Empty when the folder is unknown or cannot be found; TakeSnapshot then skips it.
std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  return SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : L"";
}

// Snapshot files: UTF-8 lines of five tab-separated fields; control characters and '%' are
// written as %XX so that no field holds a tab or a line end.
std::string Encode(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t c : text) {
    // A tab becomes "%09" and '%' itself becomes "%25", so Decode can tell escapes from text.
    if (c < 0x20 || c == L'%') {
      wchar_t code[4];
      swprintf(code, 4, L"%%%02X", unsigned(c));
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return Utf8(escaped);
}

// Converts UTF-8 back to UTF-16, then turns each "%" followed by two hex digits into that
// character; a "%" without two hex digits stays as it is.
std::wstring Decode(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
  std::wstring out;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'%' && i + 2 < wide.size() && iswxdigit(wide[i + 1]) && iswxdigit(wide[i + 2])) {
      out += wchar_t(std::stoi(wide.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += wide[i];
    }
  }
  return out;
}

bool IsRegistry(const SnapshotEntry& e) { return e.kind == SnapshotEntry::Key || e.kind == SnapshotEntry::Value; }
}  // namespace

Snapshot TakeSnapshot(const std::wstring& installation) {
  Snapshot out;
  // The 32-bit view of HKCR shows its redirected keys (CLSID, ...) in their usual places.
  DumpRegistry(HKEY_CLASSES_ROOT, nullptr, {kScopeClasses, KEY_WOW64_32KEY, nullptr, L"Wow6432Node"}, out);
  // The 32-bit view of HKLM\Software leaves out its top-level Classes, which the HKCR scope
  // already shows. The 64-bit view keeps it, and CompareSnapshots drops its repeats.
  DumpRegistry(HKEY_LOCAL_MACHINE, L"Software", {kScopeMachine32, KEY_WOW64_32KEY, L"Classes", nullptr}, out);
  // The 64-bit view skips Wow6432Node at every depth, since the 32-bit scope already records what
  // is under it.
  DumpRegistry(HKEY_LOCAL_MACHINE, L"Software", {kScopeMachine64, KEY_WOW64_64KEY, nullptr, L"Wow6432Node"}, out);
  // No view flag is passed for HKCU, and its top-level Classes is left out because HKCR shows it
  // merged with the machine classes.
  DumpRegistry(HKEY_CURRENT_USER, L"Software", {kScopeUser, 0, L"Classes", nullptr}, out);
  // The Start menus hold the program groups.
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU}) {
    std::wstring folder = ShellFolder(csidl);
    if (!folder.empty()) DumpFolder(folder, kScopeShortcuts, out);
  }
  if (!installation.empty()) {
    // The folder itself gets an entry only while it exists, so its removal shows as a change.
    if (GetFileAttributesW(installation.c_str()) != INVALID_FILE_ATTRIBUTES)
      Add(out, {SnapshotEntry::File, kScopeInstallation, installation, L"", L"folder"});
    DumpFolder(installation, kScopeInstallation, out);
  }
  DumpScheduled(out);
  return out;
}

bool SaveSnapshot(const Snapshot& snapshot, const std::wstring& file) {
  FILE* f = _wfopen(file.c_str(), L"wb");
  if (!f) return false;
  // Writes one line per entry in the snapshot's order; the map key is not written, and
  // LoadSnapshot rebuilds it through Add.
  for (const auto& [key, e] : snapshot) {
    std::string line = std::string(1, char(e.kind)) + '\t' + Encode(e.scope) + '\t' + Encode(e.path) + '\t' +
                       Encode(e.name) + '\t' + Encode(e.data) + '\n';
    fwrite(line.data(), 1, line.size(), f);
  }
  // Returns false if the file cannot be opened or if closing it fails.
  return fclose(f) == 0;
}

bool LoadSnapshot(const std::wstring& file, Snapshot& snapshot) {
  // Returns false only for a missing file; otherwise the snapshot is replaced by whatever valid
  // lines the file holds.
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::string text = ReadBytes(file);
  snapshot.clear();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    // Splits the line at tabs; a line without tabs gives one field (an empty line gives [""]) and
    // is skipped below.
    for (size_t a = start; a <= end;) {
      size_t b = text.find('\t', a);
      if (b == std::string::npos || b > end) b = end;
      fields.push_back(text.substr(a, b - a));
      a = b + 1;
    }
    // Lines with other than five fields, or with a kind longer than one character, are ignored;
    // the kind character is taken as it is.
    if (fields.size() == 5 && fields[0].size() == 1)
      Add(snapshot, {SnapshotEntry::Kind(fields[0][0]), Decode(fields[1]), Decode(fields[2]), Decode(fields[3]),
                     Decode(fields[4])});
    start = end + 1;
  }
  return true;
}

// Both snapshots must iterate in ascending key order, because the merge walks them together. A key
// found only before is Removed, a key found only after is Added, and a key in both with different
// data is Changed. Key entries from TakeSnapshot have empty data, so they are never Changed.
std::vector<SnapshotChange> CompareSnapshots(const Snapshot& before, const Snapshot& after) {
  std::vector<SnapshotChange> all;
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      all.push_back({SnapshotChange::Removed, b->second, {}});
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      all.push_back({SnapshotChange::Added, {}, a->second});
      ++a;
    } else {
      if (a->second.data != b->second.data) all.push_back({SnapshotChange::Changed, b->second, a->second});
      ++a;
      ++b;
    }
  }
  // What the 64-bit view shows again of the shared keys.
  auto signature = [](const SnapshotChange& c, const std::wstring& scope, const std::wstring& path) {
    const SnapshotEntry& e = c.kind == SnapshotChange::Removed ? c.before : c.after;
    return std::to_wstring(int(c.kind)) + kSeparator + scope + kSeparator + path + kSeparator + wchar_t(e.kind) +
           kSeparator + e.name + kSeparator + c.before.data + kSeparator + c.after.data;
  };
  std::set<std::wstring> elsewhere;
  for (const SnapshotChange& c : all) {
    const SnapshotEntry& e = c.kind == SnapshotChange::Removed ? c.before : c.after;
    // elsewhere holds the signature of every change outside the 64-bit view.
    if (e.scope != kScopeMachine64) elsewhere.insert(signature(c, e.scope, e.path));
  }
  std::vector<SnapshotChange> changes;
  for (const SnapshotChange& c : all) {
    const SnapshotEntry& e = c.kind == SnapshotChange::Removed ? c.before : c.after;
    if (e.scope == kScopeMachine64) {
      // A 64-bit change under "Classes\" is matched against HKCR without that prefix; any other is
      // matched against the 32-bit view at the same path. When the twin exists, only the twin is
      // kept, so an added value at Classes\.zip in the 64-bit view is dropped when HKCR\.zip shows
      // the same addition.
      bool classes = _wcsnicmp(e.path.c_str(), L"Classes\\", 8) == 0;
      std::wstring twin = signature(c, classes ? kScopeClasses : kScopeMachine32, classes ? e.path.substr(8) : e.path);
      if (elsewhere.count(twin)) continue;
    }
    changes.push_back(c);
  }
  return changes;
}

namespace {
// The entry that exists: the old one for a removal, the new one otherwise.
const SnapshotEntry& Subject(const SnapshotChange& c) { return c.kind == SnapshotChange::Removed ? c.before : c.after; }

std::wstring ValueName(const SnapshotEntry& e) { return e.name.empty() ? L"(default)" : e.name; }

// A 64-bit-view path "Classes\.zip" reads "HKLM\Software\Classes\.zip (64-bit view)"; file and
// scheduled paths are shown as stored.
std::wstring Location(const SnapshotEntry& e) {
  if (e.scope == kScopeClasses) return L"HKCR\\" + e.path;
  if (e.scope == kScopeUser) return L"HKCU\\Software\\" + e.path;
  if (e.scope == kScopeMachine32) return L"HKLM\\Software\\" + e.path;
  if (e.scope == kScopeMachine64) return L"HKLM\\Software\\" + e.path + L" (64-bit view)";
  return e.path;
}

// The lines of the changes to one key: its own addition or removal with its values, or the
// changes of its values.
std::vector<std::wstring> KeyLines(const std::vector<const SnapshotChange*>& group) {
  std::vector<std::wstring> lines;
  // group holds every change of one scope and path; own is the key's own entry, present only when
  // the key itself came or went.
  const SnapshotChange* own = nullptr;
  std::vector<const SnapshotChange*> values;
  for (const SnapshotChange* c : group) {
    if (Subject(*c).kind == SnapshotEntry::Key)
      own = c;
    else
      values.push_back(c);
  }
  std::wstring where = Location(Subject(*group.front()));
  auto valueText = [](const SnapshotChange& c) {
    switch (c.kind) {
      case SnapshotChange::Added: return ValueName(c.after) + L" = " + c.after.data;
      case SnapshotChange::Removed: return ValueName(c.before) + L" = " + c.before.data + L" (removed)";
      default: return ValueName(c.after) + L": " + c.before.data + L" -> " + c.after.data;
    }
  };
  // The key's own change sets the sign, "+ " for added and "- " for removed; with only value
  // changes the sign is "~ ".
  std::wstring sign = own ? (own->kind == SnapshotChange::Added ? L"+ " : L"- ") : L"~ ";
  // Values in a row that change alike are told once, with their names: ".001, .7z = ...".
  std::vector<std::wstring> texts, names, rests;
  for (const SnapshotChange* v : values) {
    // The values of a key that comes or goes come and go with it.
    std::wstring text = own && v->kind == SnapshotChange::Removed ? ValueName(v->before) + L" = " + v->before.data
                                                                   : valueText(*v);
    std::wstring name = ValueName(Subject(*v));
    // Every text begins with the value's name, so this is what follows it. Neighbouring values
    // with the same rest share one text: ".001" and ".7z" that both read " = "x"" give ".001, .7z
    // = "x"".
    std::wstring rest = text.substr(name.size());
    if (!rests.empty() && rests.back() == rest) {
      names.back() += L", " + name;
    } else {
      names.push_back(name);
      rests.push_back(rest);
    }
  }
  for (size_t i = 0; i < names.size(); ++i) texts.push_back(names[i] + rests[i]);
  // A few values fit on the key's line; a long list goes below it.
  if (texts.size() <= 4) {
    std::wstring line = sign + where;
    // The first text follows two spaces and the others follow a comma; a key with no value changes
    // yields just its sign and location.
    for (size_t i = 0; i < texts.size(); ++i) line += (i ? L", " : L"  ") + texts[i];
    lines.push_back(line);
    return lines;
  }
  lines.push_back(sign + where);
  for (const std::wstring& text : texts) lines.push_back(L"      " + text);
  return lines;
}

// Replaces each run of digits with one '#', so ".n00" and ".n29" both give ".n#"; NameList uses
// this to spot names of one numbered series.
std::wstring Shape(const std::wstring& name) {
  std::wstring shape;
  for (wchar_t c : name) {
    bool digit = c >= L'0' && c <= L'9';
    if (!digit || shape.empty() || shape.back() != L'#') shape += digit ? L'#' : c;
  }
  return shape;
}

// ".n00", ".n01", ... ".n29" is told as ".n00 ... .n29".
std::wstring NameList(const std::vector<std::wstring>& names) {
  std::wstring out;
  for (size_t i = 0; i < names.size();) {
    size_t j = i + 1;
    while (j < names.size() && Shape(names[j]) == Shape(names[i])) ++j;
    if (!out.empty()) out += L", ";
    if (j - i >= 3) {
      out += names[i] + L" ... " + names[j - 1];
    } else {
      j = i + 1;
      out += names[i];
    }
    i = j;
  }
  return out;
}

struct Block {
  std::vector<std::wstring> lines;
  std::wstring parent, leaf, rest;  // of a one-line block: sign and parent, key name, what follows
};

// Three or more one-line blocks in a row that differ only in the key's name under one parent
// are told in one line: "+ HKCR\{.arj, .bz, .cab}  (default) = ...".
std::vector<std::wstring> Fold(const std::vector<Block>& blocks) {
  std::vector<std::wstring> lines;
  // Two blocks are alike when each is one line and they share sign, parent path and what follows
  // the key name, so only the key name differs.
  auto alike = [](const Block& a, const Block& b) {
    return a.lines.size() == 1 && b.lines.size() == 1 && a.parent == b.parent && a.rest == b.rest;
  };
  for (size_t i = 0; i < blocks.size();) {
    size_t j = i + 1;
    while (j < blocks.size() && alike(blocks[i], blocks[j])) ++j;
    if (j - i >= 3) {
      std::vector<std::wstring> names;
      for (size_t k = i; k < j; ++k) names.push_back(blocks[k].leaf);
      // The folded names pass through NameList, so a numbered series shrinks further.
      lines.push_back(blocks[i].parent + L"{" + NameList(names) + L"}" + blocks[i].rest);
    } else {
      j = i + 1;
      lines.insert(lines.end(), blocks[i].lines.begin(), blocks[i].lines.end());
    }
    i = j;
  }
  return lines;
}
}  // namespace

// Describes one change in a single line, such as "added HKCR\.zip  (default) = "x"" or "changed
// path: a -> b"; empty data, as of a key, is left off.
std::wstring DescribeChange(const SnapshotChange& change) {
  const SnapshotEntry& e = Subject(change);
  std::wstring what = e.kind == SnapshotEntry::Value ? Location(e) + L"  " + ValueName(e) : Location(e);
  switch (change.kind) {
    case SnapshotChange::Added: return L"added " + what + (change.after.data.empty() ? L"" : L" = " + change.after.data);
    case SnapshotChange::Removed: return L"removed " + what + (change.before.data.empty() ? L"" : L" = " + change.before.data);
    default: return L"changed " + what + L": " + change.before.data + L" -> " + change.after.data;
  }
}

std::wstring DescribeChanges(const std::vector<SnapshotChange>& changes) {
  // These counters are indexed by the change kind, so every kind's value must be below 3.
  int keys[3] = {}, values[3] = {}, shortcuts[3] = {}, files[3] = {}, scheduled[3] = {};
  std::vector<Block> registryBlocks;
  std::vector<std::wstring> shortcutLines, fileLines, scheduledLines;
  for (size_t i = 0; i < changes.size();) {
    const SnapshotEntry& e = Subject(changes[i]);
    if (IsRegistry(e)) {
      std::vector<const SnapshotChange*> group;
      size_t j = i;
      // Neighbouring registry changes with one scope and path form a group. CompareSnapshots keeps
      // the map order (scope, path, kind, name), so a key and all its values are adjacent.
      for (; j < changes.size() && IsRegistry(Subject(changes[j])) && Subject(changes[j]).scope == e.scope &&
             Subject(changes[j]).path == e.path;
           ++j) {
        group.push_back(&changes[j]);
        (Subject(changes[j]).kind == SnapshotEntry::Key ? keys : values)[changes[j].kind]++;
      }
      Block block{KeyLines(group), L"", L"", L""};
      std::wstring where = Location(e);
      size_t cut = where.find_last_of(L'\\');
      if (block.lines.size() == 1 && cut != std::wstring::npos) {
        // Splits a one-line block into three parts for Fold. The parent is the sign (first two
        // characters) plus the location up to the last backslash, the leaf is the key name after
        // it, and the rest is what follows the location.
        block.parent = block.lines[0].substr(0, 2) + where.substr(0, cut + 1);
        block.leaf = where.substr(cut + 1);
        block.rest = block.lines[0].substr(2 + where.size());
      }
      registryBlocks.push_back(block);
      i = j;
      continue;
    }
    const SnapshotChange& c = changes[i++];
    const wchar_t* sign = c.kind == SnapshotChange::Added ? L"+ " : c.kind == SnapshotChange::Removed ? L"- " : L"~ ";
    std::wstring data = c.kind == SnapshotChange::Removed ? c.before.data : c.after.data;
    std::wstring line = sign + e.path + (data.empty() ? L"" : L"  (" + data + L")");
    if (e.scope == kScopeShortcuts) {
      // Only .lnk files count as shortcuts; folders and other files in the shortcut folders are
      // listed but not counted.
      if (e.path.size() > 4 && _wcsicmp(e.path.c_str() + e.path.size() - 4, L".lnk") == 0) shortcuts[c.kind]++;
      shortcutLines.push_back(line);
    } else if (e.scope == kScopeScheduled) {
      scheduled[c.kind]++;
      scheduledLines.push_back(line);
    } else {
      files[c.kind]++;
      fileLines.push_back(line);
    }
  }
  auto counts = [](const int (&n)[3], const wchar_t* added, const wchar_t* removed) {
    return std::to_wstring(n[SnapshotChange::Added]) + L" " + added + L", " +
           std::to_wstring(n[SnapshotChange::Changed]) + L" changed, " + std::to_wstring(n[SnapshotChange::Removed]) +
           L" " + removed;
  };
  std::wstring out = L"Registry: keys " + counts(keys, L"added", L"removed") + L"; values " +
                     counts(values, L"added", L"removed") + L"\n";
  for (const std::wstring& line : Fold(registryBlocks)) out += L"  " + line + L"\n";
  out += L"Shortcuts: " + std::to_wstring(shortcuts[SnapshotChange::Added]) + L" made, " +
         std::to_wstring(shortcuts[SnapshotChange::Changed]) + L" changed, " +
         std::to_wstring(shortcuts[SnapshotChange::Removed]) + L" removed\n";
  for (const std::wstring& line : shortcutLines) out += L"  " + line + L"\n";
  out += L"Installation folder: " + counts(files, L"files and folders made", L"deleted") + L"\n";
  for (const std::wstring& line : fileLines) out += L"  " + line + L"\n";
  // A removed scheduled entry was carried out by a restart; changed entries are listed but not
  // counted.
  out += L"Scheduled for the next restart: " + std::to_wstring(scheduled[SnapshotChange::Added]) + L" added, " +
         std::to_wstring(scheduled[SnapshotChange::Removed]) + L" carried out\n";
  for (const std::wstring& line : scheduledLines) out += L"  " + line + L"\n";
  return out;
}
