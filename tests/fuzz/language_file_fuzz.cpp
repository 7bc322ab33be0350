// The language file loader: the input is the file "uninstall.lng" beside the executable. After
// the load, the entries must be those that a plain model of the file format reads from the same
// bytes, the store's indexes must be consistent and every lookup must keep to its buffer.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "fuzz_support.h"
#include "lang/language_file.h"
#include "lang/string_ids.h"
#include "lang/string_key_table.h"
#include "lang/string_lookup.h"
#include "platform/code_page.h"
#include "platform/sim/sim_files.h"

namespace {
constexpr char16_t kLanguagePath[] = u"C:\\Program Files (x86)\\Norvex\\uninstall.lng";
// Lookups write into buffers of exactly these sizes, so that a write past one is caught.
constexpr size_t kCapacities[] = {1, 2, 9, kMessageCapacity};

void CheckIndexes(const LanguageFile& store) {
  const uint32_t count = store.Entries.Count;
  FUZZ_CHECK(store.EntryKeyIndex.Count == count);
  FUZZ_CHECK(store.EntryHashIndex.Count == count);
  std::unique_ptr<bool[]> seenByKey(new bool[count]()), seenByHash(new bool[count]());
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t k = store.EntryKeyIndex[i], h = store.EntryHashIndex[i];
    FUZZ_CHECK(k < count && !seenByKey[k]);
    FUZZ_CHECK(h < count && !seenByHash[h]);
    seenByKey[k] = seenByHash[h] = true;
    if (i > 0) {
      FUZZ_CHECK(std::strcmp(store.Entries[store.EntryKeyIndex[i - 1]].key, store.Entries[k].key) <= 0);
      FUZZ_CHECK(store.Entries[store.EntryHashIndex[i - 1]].hash <= store.Entries[h].hash);
    }
    const LanguageEntry& entry = store.Entries[i];
    FUZZ_CHECK(std::strlen(entry.key) <= kLanguageKeyBytes);
    FUZZ_CHECK(TextLength(entry.value) <= kLanguageValueChars);
    // A hash stands for the key table row of the same key.
    if (entry.hash != 0) FUZZ_CHECK(store.FindKeyHash(entry.key) == entry.hash);
  }
}

// A lookup into a buffer of `capacity` characters: terminated inside it, and, when it succeeds,
// the start of what the same lookup gives with room to spare.
template <typename Lookup>
void CheckLookup(Lookup lookup) {
  static std::u16string full(kLanguageValueChars + 1, u'#');
  const bool found = lookup(full.data(), full.size());
  for (size_t capacity : kCapacities) {
    std::unique_ptr<WChar[]> out(new WChar[capacity]);
    const bool foundHere = lookup(out.get(), capacity);
    FUZZ_CHECK(foundHere == found);
    if (!foundHere) return;
    const size_t length = TextLength(out.get());
    FUZZ_CHECK(length < capacity);
    FUZZ_CHECK(std::u16string_view(full.c_str()).substr(0, length) == std::u16string_view(out.get(), length));
  }
}

// The dialog name of a "$NAME:ITEM" key, or empty for a message key.
std::u16string DialogOf(const char* key) {
  if (key[0] != '$') return {};
  const char* colon = std::strchr(key, ':');
  return std::u16string(key + 1, colon);
}

void CheckLookups(const LanguageFile& store) {
  for (const StringKeyRow& row : StringKeyTable()) {
    CheckLookup([&](WChar* out, size_t capacity) { return store.GetText(row.key, out, capacity); });
    const std::u16string dialog = DialogOf(row.key);
    const int kind = dialog.empty() ? kLanguageString : kLanguageDialog;
    CheckLookup([&](WChar* out, size_t capacity) {
      return store.GetTextById(row.id, out, capacity, kind, dialog.c_str());
    });
  }
  // Kinds and names the table does not have.
  for (int kind : {int(kLanguageMenu), 3, -1}) {
    WChar out[16];
    FUZZ_CHECK(!store.GetTextById(IDS_UNINSTTITLE, out, 16, kind, u"SETUPDLG"));
  }
  WChar out[16];
  const std::u16string longName(200, u'\u00E9');
  FUZZ_CHECK(!store.GetTextById(1, out, 16, kLanguageDialog, longName.c_str()));
  // The string lookup that the rest of the system uses, over the loaded store.
  for (uint32_t id : {IDS_UNINSTTITLE, IDS_UNINSTALLSHOULDDELETE, IDS_SINGLETOPITEM, 1}) {
    const WChar* text = GetString(id);
    FUZZ_CHECK(TextLength(text) < kMessageCapacity);
  }
}

// ---- The model: the file format read straight from its description, over the whole input.

struct ModelEntry {
  std::string key;  // cut to 49 bytes
  std::u16string value;
  uint32_t hash;
};

struct ModelStore {
  std::vector<ModelEntry> entries;
  bool rightToLeft = false;
};

// The ANSI code page as one table each way, made once from the platform's conversion.
struct CodePage {
  std::array<char16_t, 256> toWide{};
  CodePage() {
    char bytes[256];
    for (int b = 0; b < 256; ++b) bytes[b] = char(b);
    platform::AnsiToWideCount(bytes, 256, toWide.data(), 256);
  }
  char ToByte(char16_t c) const {
    if (c < 0x80) return char(c);
    for (int b = 0x80; b < 256; ++b)
      if (toWide[b] == c) return char(b);
    return '?';
  }
};

const CodePage& Ansi() {
  static const CodePage table;
  return table;
}

// The first offset holding the start marker, as 8-bit text with 16 bytes from it to the end of
// the file, or as UTF-16LE with 32.
std::optional<std::pair<size_t, bool>> ModelMarker(const uint8_t* data, size_t size) {
  static const char kMarker[] = "***messages**";
  for (size_t i = 0; i < size; ++i) {
    if (i + 16 <= size && std::memcmp(data + i, kMarker, 13) == 0) return std::make_pair(i, false);
    bool wide = i + 32 <= size;
    for (size_t k = 0; wide && k < 13; ++k) wide = data[i + 2 * k] == kMarker[k] && data[i + 2 * k + 1] == 0;
    if (wide) return std::make_pair(i, true);
  }
  return std::nullopt;
}

class ModelParser {
 public:
  ModelParser(std::u16string text, ModelStore& store) : t_(std::move(text)), store_(store) {}

  void Run() {
    size_t at = LineEnd(0);  // the marker line is no line start
    while (at < t_.size()) {
      const size_t start = at + 1;
      if (start < t_.size() && t_[start] == u':') {
        at = Section(start + 1);
      } else if (start < t_.size() && IsLetter(t_[start])) {
        at = KeyLine(start);
      } else {
        at = LineEnd(start);
      }
    }
  }

 private:
  static bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
  char16_t At(size_t i) const { return i < t_.size() ? t_[i] : 0; }
  size_t LineEnd(size_t i) const {
    while (i < t_.size() && t_[i] != u'\r' && t_[i] != u'\n') ++i;
    return i;
  }
  static std::string Narrow(std::u16string_view name) {
    std::string out;
    for (char16_t c : name) out += Ansi().ToByte(c);
    return out;
  }
  // Spaces and tabs, then a run of at most 99 characters above code 32.
  std::u16string Word(size_t& i) const {
    while (IsBlank(At(i))) ++i;
    size_t start = i;
    while (i - start < 99 && At(i) > 32) ++i;
    return t_.substr(start, i - start);
  }

  size_t Section(size_t i) {
    auto is = [&](std::u16string_view word) {
      if (t_.compare(i, word.size(), word) != 0 || At(i + word.size()) > 32) return false;
      i += word.size();
      return true;
    };
    if (is(u"STRINGS")) {
      prefix_ = "s:";
    } else if (is(u"DIALOG") || is(u"MENU")) {
      const char mark = t_[i - 1] == u'G' ? '$' : '@';
      prefix_ = (mark + Narrow(Word(i)) + ":").substr(0, 99);
    } else if (is(u"DIRECTION")) {
      store_.rightToLeft = Word(i) == u"RTL";
    }
    return LineEnd(i);
  }

  size_t KeyLine(size_t i) {
    size_t separator = i;
    while (separator - i < 99 && separator < t_.size() && t_[separator] != u'\r' &&
           t_[separator] != u'\n' && !IsBlank(t_[separator]) && t_[separator] != u',')
      ++separator;
    if (separator - i == 99 || separator == t_.size() || t_[separator] == u'\r' || t_[separator] == u'\n')
      return LineEnd(separator);
    const std::string full = (prefix_ + Narrow(std::u16string_view(t_).substr(i, separator - i))).substr(0, 99);
    uint32_t hash = 0;
    for (const StringKeyRow& row : StringKeyTable())
      if (full == row.key) hash = row.hash;

    i = separator + 1;
    while (IsBlank(At(i))) ++i;
    std::u16string value;
    auto take = [&](char16_t c) {
      if (value.size() < kLanguageValueChars) value += c;
    };
    while (i < t_.size() && t_[i] != u'\r' && t_[i] != u'\n') {
      const char16_t c = t_[i++];
      const char16_t next = At(i);
      if (c == u'\\' && (next == u'"' || next == u'\\' || next == u'n' || next == u'r' || next == u't')) {
        take(next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : next);
        ++i;
      } else {
        take(c);
      }
    }
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
    if (!value.empty() && value.back() == u'"') value.pop_back();
    if (!value.empty() && value.front() == u'"') value.erase(0, 1);
    store_.entries.push_back({full.substr(0, kLanguageKeyBytes), value, hash});
    return i;
  }

  std::u16string t_;
  ModelStore& store_;
  std::string prefix_ = "s:";
};

ModelStore ModelLoad(const uint8_t* data, size_t size) {
  ModelStore store;
  const auto marker = ModelMarker(data, size);
  if (!marker) return store;
  const auto [at, wide] = *marker;
  std::u16string text;
  if (wide) {
    for (size_t i = at; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  } else {
    for (size_t i = at; i < size; ++i) text += Ansi().toWide[data[i]];
  }
  text.resize(std::min(text.size(), text.find(u'\0')));  // a NUL ends the text
  ModelParser(std::move(text), store).Run();
  return store;
}

void CheckAgainstModel(const LanguageFile& store, const uint8_t* data, size_t size) {
  const ModelStore model = ModelLoad(data, size);
  FUZZ_CHECK(store.Entries.Count == model.entries.size());
  for (uint32_t i = 0; i < store.Entries.Count; ++i) {
    const LanguageEntry& entry = store.Entries[i];
    FUZZ_CHECK(entry.key == model.entries[i].key);
    FUZZ_CHECK(entry.value == model.entries[i].value);
    FUZZ_CHECK(entry.hash == model.entries[i].hash);
  }
  FUZZ_CHECK(store.IsRightToLeft() == model.rightToLeft);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    sim::MakeFile(kLanguagePath, Bytes(data, size));
    LanguageFile& store = Language();
    store.Load(u"uninstall.lng");
    FUZZ_CHECK(sim::OpenFileHandles() == 0);
    CheckAgainstModel(store, data, size);
    CheckIndexes(store);
    CheckLookups(store);
    (void)IsRightToLeft();
  });
  return 0;
}
