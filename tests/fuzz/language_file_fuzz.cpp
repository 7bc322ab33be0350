// The language file loader: the input is the file "uninstall.lng" beside the executable. After
// the load, the store's indexes must be consistent and every lookup must keep to its buffer.
#include <cstring>
#include <memory>
#include <string>

#include "common/strings.h"
#include "fuzz_support.h"
#include "lang/language_file.h"
#include "lang/string_ids.h"
#include "lang/string_key_table.h"
#include "lang/string_lookup.h"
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshProcess();
  RunInput([&] {
    sim::MakeFile(kLanguagePath, Bytes(data, size));
    LanguageFile& store = Language();
    store.Load(u"uninstall.lng");
    FUZZ_CHECK(sim::OpenFileHandles() == 0);
    CheckIndexes(store);
    CheckLookups(store);
    (void)IsRightToLeft();
  });
  return 0;
}
