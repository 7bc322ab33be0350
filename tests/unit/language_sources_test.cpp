// Where the texts come from: the language file, the resource library, the executable.
#include <gtest/gtest.h>

#include "common/strings.h"
#include "lang/language_file.h"
#include "lang/language_sources.h"
#include "lang/string_ids.h"
#include "lang/string_lookup.h"
#include "platform/registry.h"
#include "platform/sim/sim_files.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"

namespace {
// Library beside the executable: when the language folder holds no library, texts missing from the
// language file are looked up here.
constexpr const char16_t* kLibraryBesideExe = u"C:\\Program Files (x86)\\Norvex\\nvxlng.dll";
// Language file beside the executable. StartLanguage asks for this name, so a test that makes this
// file gives the first source consulted.
constexpr const char16_t* kLanguageFileBesideExe = u"C:\\Program Files (x86)\\Norvex\\uninstall.lng";

class LanguageSources : public FreshProcess {
 protected:
  // Loads the resource library for the executable's module, then the language file
  // "uninstall.lng". Every test runs this before reading texts, so each source is in place first.
  void StartLanguage() {
    LoadResourceLibrary(sim::kExeModule, nullptr);
    InitLanguage(u"uninstall.lng");
  }
  // Writes the LanguageFolder value for the current user. The type lets a test choose between an
  // expandable and a plain string.
  void SetLanguageFolder(const WChar* folder, uint32_t type) {
    platform::RegistryKey key = nullptr;
    ASSERT_EQ(platform::CreateRegistryKey(platform::RootKey(platform::RegRoot::CurrentUser),
                                          u"Software\\Norvex\\General", win::kKeyWrite, &key, nullptr),
              0u);
    // The byte count includes the terminating NUL. For example, u"D:\\x" is 4 characters, plus 1
    // for the NUL, times 2 bytes, which gives 10.
    platform::SetRegistryValue(key, u"LanguageFolder", type, folder,
                               uint32_t((std::u16string(folder).size() + 1) * sizeof(WChar)));
    platform::CloseRegistryKey(key);
  }
};
}  // namespace

// The language file is checked first, then the library, then the executable's own strings. An id
// that no source has yields an empty text rather than a failure.
TEST_F(LanguageSources, EachTextComesFromTheFirstSourceThatHasIt) {
  sim::MakeFile(kLanguageFileBesideExe,
                "***messages***\r\nIDS_UNINSTTITLE \"From the language file\"\r\n");
  sim::AddLibraryFile(kLibraryBesideExe, {{IDS_UNINSTTITLE, u"From the library"},
                                          {IDS_UNINSTALLNVX, u"Library: uninstall"}});
  StartLanguage();
  EXPECT_TRUE(Resources().loaded);
  EXPECT_EQ(Text(GetString(IDS_UNINSTTITLE)), u"From the language file");
  EXPECT_EQ(Text(GetString(IDS_UNINSTALLNVX)), u"Library: uninstall");
  // This id is in neither the file nor the library, so it comes from the executable.
  EXPECT_EQ(Text(GetString(IDS_SINGLETOPITEM)), u"Windows 11 shows the shell extension's commands under one top-level item.");
  EXPECT_EQ(Text(GetString(4999)), u"");  // no source knows it
  // After the library is freed, an id that the language file lacks falls back to the executable.
  FreeResourceLibrary();
  EXPECT_EQ(Text(GetString(IDS_UNINSTALLNVX)), u"Uninstall Norvex");
}

// With no file and no library, nothing is loaded and the resource instance stays the executable's
// module.
TEST_F(LanguageSources, WithoutLanguageSourcesTheExecutableSpeaks) {
  StartLanguage();
  EXPECT_FALSE(Resources().loaded);
  EXPECT_EQ(Resources().ResourceInstance, sim::kExeModule);
  EXPECT_EQ(Text(GetString(IDS_UNINSTALLNVX)), u"Uninstall Norvex");
  EXPECT_FALSE(IsRightToLeft());
}

// GetString returns one of eight rotating buffers. Calls two to eight differ from the first, and
// the ninth overwrites the first buffer. So a kept pointer now reads "beta", and callers must copy
// a text before eight more lookups.
TEST_F(LanguageSources, TheNinthStringReusesTheFirstBuffer) {
  StartLanguage();
  const WChar* first = GetString(IDS_UNINSTTITLE);
  for (int i = 0; i < 7; ++i) EXPECT_NE(GetString(IDS_UNINSTALLNVX), first);
  EXPECT_EQ(GetString(IDS_BETA), first);
  EXPECT_EQ(Text(first), u"beta");
}

// The expandable folder value becomes "D:\\Lang\\fr", and the file there wins over the one beside
// the executable.
TEST_F(LanguageSources, TheLanguageFolderWithAnEnvironmentReference) {
  sim::AddDrive(u'D');
  sim::SetEnvironmentVariable(u"NVXLANG", u"D:\\Lang");
  SetLanguageFolder(u"%NVXLANG%\\fr", win::kRegExpandSz);
  sim::MakeFile(u"D:\\Lang\\fr\\uninstall.lng", "***messages***\nIDS_UNINSTALLNVX D\xE9sinstaller\n");
  sim::MakeFile(kLanguageFileBesideExe, "***messages***\nIDS_UNINSTALLNVX Beside the program\n");
  sim::AddLibraryFile(kLibraryBesideExe, {{IDS_BETA, u"Beta from the library"}});
  StartLanguage();
  EXPECT_EQ(Text(GetString(IDS_UNINSTALLNVX)), u"D\u00E9sinstaller");
  EXPECT_EQ(Text(GetString(IDS_BETA)), u"Beta from the library");  // no library in the folder

  WChar path[kPathCapacity];
  // An absolute path that the folder does not hold comes back unchanged.
  FindInLanguageFolder(u"C:\\x\\license.txt", path, kPathCapacity);
  EXPECT_EQ(Text(path), u"C:\\x\\license.txt");  // the folder does not hold it
}

// A dialog resource marked "RTL" in the library alone turns on right-to-left, both for lookups and
// for the process layout.
TEST_F(LanguageSources, TheRightToLeftMarkOfTheLibraryAlone) {
  sim::AddLibraryFile(kLibraryBesideExe, {}, {{win::kRtDialog, u"RTL"}});
  StartLanguage();
  EXPECT_TRUE(IsRightToLeft());
  EXPECT_TRUE(sim::machine().layoutRightToLeft);
}

TEST_F(LanguageSources, TheLanguageFileSwitchesTheLayout) {
  sim::MakeFile(kLanguageFileBesideExe, "***messages***\n:DIRECTION RTL\n");
  StartLanguage();
  EXPECT_TRUE(IsRightToLeft());
  EXPECT_TRUE(sim::machine().layoutRightToLeft);
}

// Loaded as a program, a library of the user's language folder would run its code with the
// tool's rights: whatever the system's version says, or when it says nothing, it is data.
TEST_F(LanguageSources, TheLibraryIsDataOnEverySystem) {
  // Each round resets the simulation, so the files and call counts from the first round do not
  // carry into the second.
  for (bool versionFails : {false, true}) {
    SCOPED_TRACE(versionFails ? "no version" : "Windows XP SP1");
    sim::Reset();
    sim::AddLibraryFile(kLibraryBesideExe, {{IDS_BETA, u"b"}});
    sim::machine().os.major = 5;
    sim::machine().os.minor = 1;
    sim::machine().os.servicePackMajor = 1;
    // GetVersionExW fails, so the loader gets no version at all. It must still load the library as
    // data, through LoadLibraryExW, exactly once.
    if (versionFails) sim::FailCall("GetVersionExW", win::kErrorInvalidParameter, 0, -1);
    StartLanguage();
    EXPECT_EQ(sim::CountCalls("LoadLibraryW"), 0u);
    EXPECT_EQ(sim::CountCalls("LoadLibraryExW"), 1u);
    EXPECT_TRUE(Resources().loaded);
  }
}

// The 4000-character value does not fit kPathCapacity. The lookup falls back to the bare name
// instead of writing past the buffer.
TEST_F(LanguageSources, AnOverlongFolderValueIsCutNotOverrun) {
  std::u16string folder(4000, u'x');
  SetLanguageFolder(folder.c_str(), win::kRegSz);
  WChar out[kPathCapacity];
  FindInLanguageFolder(u"uninstall.lng", out, kPathCapacity);
  EXPECT_EQ(Text(out), u"uninstall.lng");
}
