// Explorer's New-menu entries of the NVX and ZIP types and their empty-archive templates.
#include "integration/new_menu.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "support/fresh_process.h"
#include "support/integration_machine.h"
#include "support/text.h"

namespace {
using NewMenu = FreshProcess;

// Both templates are expected directly in kInstallFolder under these names, and the ShellNew
// FileName values are compared with these exact strings.
const std::u16string kNvxTemplate = kInstallFolder + u"\\nvxnew.dat";
const std::u16string kZipTemplate = kInstallFolder + u"\\zipnew.dat";

// CRC-32 with the polynomial of the ZIP standard.
uint32_t Crc32(std::string_view bytes) {
  // Bitwise CRC-32 in reflected form: the register starts at all ones, and each byte is XORed into
  // its low bits and shifted out eight times, XORing the reversed polynomial whenever the bit
  // shifted out was 1. The result is inverted at the end.
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Reads four bytes as a little-endian number, and the view must hold at least four. Each char goes
// through uint8_t first, so a byte from 0x80 up is not sign-extended into the higher bits.
uint32_t LittleEndian(std::string_view bytes) {
  auto b = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// Writes a DWORD under the Settings key Setup\MenuItems, which is where the NewWanted cases below
// put their NewNVX and NewZIP items.
void SetMenuItem(const char16_t* name, uint32_t value) {
  sim::PutRegistryValue(Settings(u"Setup\\MenuItems"), name, sim::DwordValue(value));
}
}  // namespace

TEST_F(NewMenu, TheTemplatesAreEmptyArchivesWithValidChecksums) {
  InstallShellNew(u".nvx", true);
  InstallShellNew(u".zip", false);
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kNvxTemplate);
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"FileName"), kZipTemplate);

  // value_or turns a missing file into an empty string, so the size assertion stops the test
  // before any substr reads past the end.
  std::string nvx = sim::FileContent(kNvxTemplate).value_or("");
  // 24 bytes: an 8-byte header, then two 8-byte blocks. Each block is a little-endian CRC-32 at
  // offset 8 or 16, followed by the four bytes it covers at 12 or 20.
  ASSERT_EQ(nvx.size(), 24u);
  EXPECT_EQ(nvx.substr(0, 8), std::string("Nvx!\x1A\x07\x01\x00", 8));
  EXPECT_EQ(LittleEndian(nvx.substr(8, 4)), Crc32(nvx.substr(12, 4)));
  EXPECT_EQ(LittleEndian(nvx.substr(16, 4)), Crc32(nvx.substr(20, 4)));
  EXPECT_EQ(nvx.substr(12, 4), std::string("\x03\x01\x04\x00", 4));
  EXPECT_EQ(nvx.substr(20, 4), std::string("\x03\x05\x04\x00", 4));

  // The ZIP template is 22 bytes: four signature bytes and 18 zero bytes.
  EXPECT_EQ(sim::FileContent(kZipTemplate), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_EQ(sim::OpenStreams(), 0u);
}

TEST_F(NewMenu, ATemplateIsRewrittenOnlyWhenMissingOrOfAnotherLength) {
  struct Case {
    std::optional<std::string> before;
    bool rewritten;
  } cases[] = {
      {std::nullopt, true},
      {std::string(23, 'x'), true},
      {std::string(), true},
      {std::string(22, 'x'), false},  // changed by the user, not in length: kept
  };
  for (const auto& c : cases) {
    sim::RemovePath(kZipTemplate);
    if (c.before) sim::MakeFile(kZipTemplate, *c.before);
    InstallShellNew(u".zip", false);
    // Optionals are compared here. With nothing before, any written file counts as rewritten; a
    // 22-byte file of 'x' compares equal only if it was kept.
    bool rewritten = sim::FileContent(kZipTemplate) != c.before;
    EXPECT_EQ(rewritten, c.rewritten) << (c.before ? c.before->size() : -1);
    EXPECT_EQ(sim::FileContent(kZipTemplate)->size(), 22u);
  }
}

TEST_F(NewMenu, ATemplateThatCannotBeWrittenStillGetsItsEntry) {
  // The simulated file open fails, so the template is never created, yet the ShellNew entry is
  // still written with its FileName.
  sim::FailCall("_wfsopen", 5);
  InstallShellNew(u".nvx", true);
  EXPECT_FALSE(sim::PathExists(kNvxTemplate));
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kNvxTemplate);
}

TEST_F(NewMenu, InstallingReplacesTheFormerEntryButNotAKeyWithSubkeys) {
  sim::PutRegistryValue(Classes(u".zip\\ShellNew"), u"NullFile", sim::StringValue(u""));
  InstallShellNew(u".zip", false);
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"NullFile"));

  sim::PutRegistryValue(Classes(u".nvx\\ShellNew"), u"NullFile", sim::StringValue(u""));
  sim::AddRegistryKey(Classes(u".nvx\\ShellNew\\Config"));
  InstallShellNew(u".nvx", true);
  // A ShellNew key with a subkey is not removed, so its NullFile value stays beside the newly
  // written FileName.
  EXPECT_TRUE(sim::GetRegistryValue(Classes(u".nvx\\ShellNew"), u"NullFile"));
  EXPECT_EQ(sim::GetRegistryString(Classes(u".nvx\\ShellNew"), u"FileName"), kNvxTemplate);
}

TEST_F(NewMenu, WantedOnlyWithTheShellExtensionAndTheRowsItem) {
  struct Case {
    bool shellExt, nvxRow, zipRow;
    uint32_t newNvx, newZip;
    bool wanted;
  } cases[] = {
      {true, true, false, 1, 1, true},   {true, false, true, 1, 1, true},  {false, true, false, 1, 1, false},
      {false, false, false, 1, 1, false}, {true, false, true, 1, 0, false}, {true, true, false, 1, 0, true},
      {true, true, false, 0, 1, false},  {true, false, true, 0, 1, true},  {true, false, false, 0, 0, true},
  };
  // With the shell extension, nvxRow makes NewNVX decide, else zipRow makes NewZIP decide, and
  // with neither row the answer is true even when both items are 0. Without the extension, both
  // cases give false.
  for (const auto& c : cases) {
    SetMenuItem(u"NewNVX", c.newNvx);
    SetMenuItem(u"NewZIP", c.newZip);
    EXPECT_EQ(NewWanted(c.shellExt, c.nvxRow, c.zipRow), c.wanted)
        << c.shellExt << c.nvxRow << c.zipRow << c.newNvx << c.newZip;
  }
}

TEST_F(NewMenu, TheSavedEntryIsGivenBack) {
  struct Case {
    const char16_t* saved;  // null: nothing saved
    std::optional<std::u16string> nullFile, fileName;
  } cases[] = {
      {u"*", u"", std::nullopt},
      {u"C:\\Templates\\empty.zip", std::nullopt, u"C:\\Templates\\empty.zip"},
      {u"", std::nullopt, std::nullopt},
      {nullptr, std::nullopt, std::nullopt},
  };
  // A saved '*' gives back an empty NullFile and a saved path gives it back as FileName. An empty
  // or missing saved value leaves neither value in the ShellNew key.
  for (const auto& c : cases) {
    sim::Reset();
    if (c.saved) sim::PutRegistryValue(Settings(u"Setup\\.zip"), u"ShellNew", sim::StringValue(c.saved));
    InstallShellNew(u".zip", false);
    RestoreShellNew(u".zip", true);
    const std::u16string key = Classes(u".zip\\ShellNew");
    EXPECT_EQ(sim::GetRegistryString(key, u"NullFile"), c.nullFile) << (c.saved ? Utf8(c.saved) : "none");
    EXPECT_EQ(sim::GetRegistryString(key, u"FileName"), c.fileName) << (c.saved ? Utf8(c.saved) : "none");
  }
}

TEST_F(NewMenu, WithoutAFormerKeyTheEntryGoes) {
  InstallShellNew(u".nvx", true);
  // With false, the ShellNew key is removed, while the template file written by the install is
  // kept.
  RestoreShellNew(u".nvx", false);
  EXPECT_FALSE(sim::RegistryKeyExists(Classes(u".nvx\\ShellNew")));
  EXPECT_TRUE(sim::PathExists(kNvxTemplate)) << "the template stays beside the tool";
}

// Without the tool's own path the template would be written into the current folder and the
// entry would name it by a bare name: the former entry stays instead.
TEST_F(NewMenu, WithoutTheToolsPathNothingIsWrittenAndTheFormerEntryStays) {
  sim::PutRegistryValue(Classes(u".zip\\ShellNew"), u"NullFile", sim::StringValue(u""));
  sim::SetCurrentFolder(u"C:\\windows\\system32");
  // The tool's own path cannot be found, so there is no folder to write the template into.
  sim::FailCall("GetModuleFileNameW", 6, 0, -1);
  InstallShellNew(u".zip", false);
  EXPECT_FALSE(sim::PathExists(u"C:\\windows\\system32\\zipnew.dat"));
  EXPECT_FALSE(sim::PathExists(kZipTemplate));
  EXPECT_EQ(sim::GetRegistryString(Classes(u".zip\\ShellNew"), u"NullFile"), u"");
  EXPECT_FALSE(sim::GetRegistryValue(Classes(u".zip\\ShellNew"), u"FileName"));
}
