// The settings file is edited by hand: whatever bytes it holds load, and what is written back
// reads in again as the same entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/process_state.h"
#include "platform/sim/sim_files.h"
#include "settings/registry_access.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/fresh_process.h"
#include "support/settings_file_bytes.h"
#include "support/stored_settings.h"
#include "support/text.h"

namespace {
// Text of random characters, now and then in the shape of entries: a letter, a name, '=', a
// value in quotes or after "bin:"; blanks, brackets, control characters, NULs and characters of
// any code point in between.
std::u16string RandomText(std::mt19937& random) {
  auto character = [&]() -> char16_t {
    switch (random() % 8) {
      case 0: return u"=\"\\ \t[];:"[random() % 9];
      case 1: return char16_t(random() % 0x20);
      case 2: return char16_t(random() % 0x10000);
      case 3: return char16_t(0x80 + random() % 0x180);
      default: return char16_t(u'A' + random() % 58);
    }
  };
  auto run = [&](unsigned most) {
    std::u16string s;
    for (unsigned n = random() % most; n > 0; --n) s += character();
    return s;
  };
  static const std::u16string starts[] = {u"\"", u"bin:", u"", u"Bin:", u" "};
  static const std::u16string ends[] = {u"\r\n", u"\n", u"\r", u"\r\n\r\n", u" \t\r\n"};
  std::u16string text;
  for (unsigned lines = random() % 12; lines > 0; --lines) {
    if (random() % 3 == 0)
      text += run(40);
    else
      text += char16_t(u'A' + random() % 26) + run(12) + u"=" + starts[random() % 5] + run(20) +
              (random() % 2 ? u"\"" : u"");
    text += ends[random() % 5];
  }
  if (random() % 10 == 0) text += u"HKCU\\Long=" + std::u16string(random() % 5000, u'v');
  return text;
}

// The text in one of the encodings a hand-edited file may have, or as arbitrary bytes.
std::string RandomFileBytes(std::mt19937& random) {
  std::u16string text = RandomText(random);
  std::string bytes;
  switch (random() % 5) {
    case 0: return Utf16Le(text);
    case 1: return Utf16Be(text);
    case 2:
      bytes = "\xEF\xBB\xBF";
      [[fallthrough]];
    case 3:
      for (char16_t c : text) bytes += char(c);  // one byte each: ANSI, or UTF-8 that may be broken
      return bytes;
    default:
      for (unsigned n = random() % 600; n > 0; --n) bytes += char(random() % 256);
      return bytes;
  }
}

using SettingsFileBytes = FreshProcess;
}  // namespace

TEST_F(SettingsFileBytes, AnyBytesLoadAndWhatIsSavedReadsBackTheSame) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = RandomFileBytes(random);
    SCOPED_TRACE("round " + std::to_string(round));
    ResetProcessState();
    ASSERT_TRUE(sim::MakeFile(kProgramSettingsFile, bytes));
    EnsureSettingsLoaded();
    ASSERT_TRUE(IsSettingsFileLoaded());
    std::vector<Entry> loaded = StoredEntries();
    for (const SettingsEntry* e : SettingsInNameOrder()) EXPECT_EQ(e->text[e->textLength], 0) << "terminated";
    for (const auto& e : loaded) {
      ASSERT_FALSE(e.name.empty());
      EXPECT_TRUE((e.name[0] >= u'A' && e.name[0] <= u'Z') || (e.name[0] >= u'a' && e.name[0] <= u'z'));
      EXPECT_EQ(e.name.find(u'='), e.name.npos);
      EXPECT_EQ((e.name + e.text).find_first_of(std::u16string_view(u"\r\n\0", 3)), e.name.npos);
    }
    for (const WChar* flag : {u"Global\\AppData", u"Global\\Integration", u"Global\\SaveSettings"}) {
      const WChar* value = SettingsGet(flag);
      ASSERT_NE(value, nullptr);
      EXPECT_TRUE(Text(value) == u"0" || Text(value) == u"1") << Utf8(value);
    }
    bool saves = Text(SettingsGet(u"Global\\SaveSettings")) == u"1";
    EXPECT_EQ(SaveSettingsFile(), saves);
    std::string saved = *sim::FileContent(kProgramSettingsFile);
    if (!saves) {
      EXPECT_TRUE(saved == bytes);
      continue;
    }
    EXPECT_TRUE(saved == FormattedSettings());

    ResetProcessState();
    EnsureSettingsLoaded();
    EXPECT_TRUE(StoredEntries() == loaded) << "the saved file reads back as the same entries";
  }
}

TEST_F(SettingsFileBytes, ValuesOfAnyLengthAreCutOnlyToTheCallersBuffer) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::u16string value(random() % 5000, u'x');
    for (auto& c : value) c = char16_t(u'A' + random() % 26);
    ResetProcessState();
    ASSERT_TRUE(sim::MakeFile(kProgramSettingsFile, Utf16Le(u"HKCU\\Setup\\V=\"" + value + u"\"\r\n")));
    size_t capacity = 1 + random() % 3000;
    std::vector<WChar> out(capacity + 1, u'#');  // one guard character past the buffer
    EXPECT_TRUE(ReadStringHKCU(u"Setup", u"V", out.data(), u"", capacity));
    EXPECT_EQ(Text(out.data()), value.substr(0, capacity - 1));
    EXPECT_EQ(out[capacity], u'#');
  }
}
