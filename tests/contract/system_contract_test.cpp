// Version facts, the environment and the command line of the test machine.
#include "app/command_line.h"
#include "common/exe_path.h"
#include "common/strings.h"
#include "common/system_version.h"
#include "contract/contract_machine.h"
#include "platform/environment.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/process_token.h"
#include "platform/version_facts.h"
#include "platform/win_constants.h"

using SystemContract = Contract;

TEST_F(SystemContract, TheMachineIsA64BitWindows10) {
  platform::OsVersion v;
  ASSERT_TRUE(platform::QueryOsVersion(v));
  EXPECT_EQ(v.major, 10u);
  EXPECT_EQ(v.minor, 0u);
  EXPECT_EQ(v.platformId, win::kPlatformWin32Nt);
  // The build bound separates Windows 10 from later releases that also report 10.0.
  EXPECT_LT(v.build, 22000u);
  // 0x0A00 packs major 10 in the high byte and minor 0 in the low byte.
  EXPECT_EQ(WinNtVersion(), 0x0A00u);
  // The test process is 32-bit on a 64-bit system, so both the wrapper and the raw query report
  // WOW64.
  EXPECT_TRUE(IsWow64());
  EXPECT_EQ(platform::QueryWow64Process(), platform::Wow64Answer::Yes);
  EXPECT_FALSE(IsWindows11OrLater());
}

TEST_F(SystemContract, WmiNamesTheOperatingSystem) {
  std::vector<std::u16string> names;
  ASSERT_TRUE(platform::QueryOperatingSystemNames(names));
  // Exactly one operating system instance is expected from the WMI query.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(names[0].find(u"Windows"), std::u16string::npos);
  EXPECT_TRUE(OsNameMentionsWindows10());
}

TEST_F(SystemContract, EnvironmentVariables) {
  ASSERT_TRUE(platform::WriteEnvironmentVariable(u"NVX_CONTRACT", u"value \u00E4"));
  WChar buffer[16];
  // The name is looked up case-insensitively; when the value fits, the count excludes the
  // terminator: 7.
  EXPECT_EQ(platform::ReadEnvironmentVariable(u"nvx_contract", buffer, 16), 7u);
  EXPECT_EQ(std::u16string(buffer), u"value \u00E4");
  // Too small: the size needed, terminator included.
  EXPECT_EQ(platform::ReadEnvironmentVariable(u"NVX_CONTRACT", buffer, 4), 8u);
  ASSERT_TRUE(platform::WriteEnvironmentVariable(u"nvx_contract", u"%&^\"!"));
  EXPECT_EQ(platform::ReadEnvironmentVariable(u"NVX_CONTRACT", buffer, 16), 5u);
  // Characters such as % and ^ are stored as written, with no expansion.
  EXPECT_EQ(std::u16string(buffer), u"%&^\"!") << "kept as written";
  // A null value deletes the variable, after which reading returns 0 and sets the not-found error.
  ASSERT_TRUE(platform::WriteEnvironmentVariable(u"NVX_CONTRACT", nullptr));
  EXPECT_EQ(platform::ReadEnvironmentVariable(u"NVX_CONTRACT", buffer, 16), 0u);
  EXPECT_EQ(platform::LastError(), win::kErrorEnvVarNotFound);
}

TEST_F(SystemContract, TheTokenTellsItsUser) {
  platform::TokenFacts facts;
  // Preset to true, so a false result proves the query wrote the field.
  facts.localSystem = true;
  ASSERT_TRUE(platform::QueryProcessToken(facts));
  EXPECT_FALSE(facts.localSystem) << "the tests run as a user";
}

TEST_F(SystemContract, TheCommandLineStartsWithTheProgram) {
  WChar first[kPathCapacity];
  ASSERT_NE(NextToken(platform::ProcessCommandLine(), first, kPathCapacity), nullptr);
  WChar module[kPathCapacity];
  ASSERT_GT(platform::ModuleFileName(nullptr, module, kPathCapacity), 0u);
  // Returns the part after the last backslash or slash. Only names are compared, since the command
  // line may give the program as a relative or quoted path.
  auto name = [](const WChar* path) {
    const WChar* n = path;
    for (const WChar* p = path; *p; ++p)
      if (*p == u'\\' || *p == u'/') n = p + 1;
    return n;
  };
  EXPECT_EQ(CompareNoCase(name(first), name(module)), 0);
}

TEST_F(SystemContract, ModuleFileNameCutsToTheCapacity) {
  WChar full[kPathCapacity];
  uint32_t length = platform::ModuleFileName(nullptr, full, kPathCapacity);
  ASSERT_GT(length, 8u);
  // A ninth unit is kept as a terminator, so the cut result can be printed even if the call does
  // not terminate it.
  WChar cut[9];
  cut[8] = 0;
  // A result equal to the capacity of 8 signals truncation.
  EXPECT_EQ(platform::ModuleFileName(nullptr, cut, 8), 8u);
  // Only the first 7 units are compared, leaving out the eighth unit written by the cut read.
  EXPECT_EQ(std::u16string(cut, 7), std::u16string(full, 7));
  WChar path[kPathCapacity];
  GetExePath(path, 8);  // the system's own reader always terminates
  EXPECT_EQ(std::u16string(path), std::u16string(full, 7));
}
