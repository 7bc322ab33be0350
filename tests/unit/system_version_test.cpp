/*
 * Tests the cached version checks: the Windows 11 rule with its WMI product-name query, the NT
 * version word, and WOW64 detection. Each case sets fields of sim::machine().os, and loops first
 * clear both the simulation and the version cache so no cached answer leaks between cases.
 * CountCalls then shows how often the underlying system call ran, which is how caching is
 * verified.
 */
#include "common/system_version.h"

#include <gtest/gtest.h>

#include "common/error_handler.h"
#include "platform/sim/sim.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"

using SystemVersion = FreshProcess;

namespace {
// The name the simulation counts for creating the WMI locator, the first step of the query, so its
// count is the number of queries made.
constexpr const char* kWmiQuery = "CoCreateInstance(WbemLocator)";
}

// On major version 10, a build below 22000 is not Windows 11 and needs no query. From build 22000
// the answer is true unless a returned name contains "Windows 10" with exactly that case. A
// non-string entry does not match, but a later string entry in the list still can. Major 11 is
// true without a query.
TEST_F(SystemVersion, Windows11Rule) {
  struct Case {
    uint32_t major, build;
    std::vector<std::optional<std::u16string>> names;
    bool windows11;
    size_t queries;
  } cases[] = {
      {10, 21999, {u"Microsoft Windows 11 Pro"}, false, 0},
      {10, 22000, {u"Microsoft Windows 11 Pro|C:\\WINDOWS"}, true, 1},
      {10, 22000, {u"Microsoft Windows 10 Pro|C:\\WINDOWS"}, false, 1},
      {10, 22631, {std::nullopt, u"Microsoft Windows 10 Home"}, false, 1},
      {10, 22000, {std::nullopt}, true, 1},             // a name that is not a string: no match
      {10, 22000, {u"Microsoft windows 10"}, true, 1},  // the search is case-sensitive
      {11, 0, {u"Microsoft Windows 10"}, true, 0},
      {6, 9600, {}, false, 0},
  };
  for (const auto& c : cases) {
    sim::Reset();
    ResetSystemVersionCache();
    sim::machine().os.major = c.major;
    sim::machine().os.build = c.build;
    sim::machine().os.wmiNames = c.names;
    EXPECT_EQ(IsWindows11OrLater(), c.windows11) << c.major << "." << c.build;
    // The second call must give the same answer while the query count stays where it was.
    EXPECT_EQ(IsWindows11OrLater(), c.windows11);
    EXPECT_EQ(sim::CountCalls(kWmiQuery), c.queries) << "the query is made at most once";
  }
}

// Whichever step of the WMI chain fails, the answer is true, as if no "Windows 10" name came back.
// The second call reuses it, so only one query is made.
TEST_F(SystemVersion, AFailedWmiStepCountsAsNoMatchAndIsCached) {
  const char* steps[] = {kWmiQuery, "IWbemLocator::ConnectServer", "CoSetProxyBlanket",
                         "IWbemServices::ExecQuery", "IWbemClassObject::Get"};
  for (const char* step : steps) {
    sim::Reset();
    ResetSystemVersionCache();
    sim::machine().os.build = 22000;  // a Windows 10 name, but the query fails
    sim::FailCall(step, 0x80004005u);
    EXPECT_TRUE(IsWindows11OrLater()) << step;
    EXPECT_TRUE(IsWindows11OrLater()) << step;
    EXPECT_EQ(sim::CountCalls(kWmiQuery), 1u) << step;
  }
}

// The first answer is cached, so changing the major version afterwards leaves it unchanged and
// GetVersionExW runs once. A platform id of 1 and a failed GetVersionExW both give 0x0501.
TEST_F(SystemVersion, NtVersionWord) {
  EXPECT_EQ(WinNtVersion(), 0x0A00u);
  sim::machine().os.major = 6;  // cached: the first answer stands
  EXPECT_EQ(WinNtVersion(), 0x0A00u);
  EXPECT_EQ(sim::CountCalls("GetVersionExW"), 1u);

  ResetSystemVersionCache();
  sim::machine().os.platformId = 1;
  EXPECT_EQ(WinNtVersion(), 0x0501u);

  ResetSystemVersionCache();
  sim::FailCall("GetVersionExW", win::kErrorInvalidParameter);
  EXPECT_EQ(WinNtVersion(), 0x0501u);  // never zero
}

// A false answer from a missing IsWow64Process is not cached, so GetProcAddress runs on each call.
// A failed call is not cached either: the next call asks again and caches its true answer, which
// makes two calls for three checks. An answered false is cached even after wow64 changes.
TEST_F(SystemVersion, Wow64IsCachedOnlyWhenAnswered) {
  sim::machine().os.hasIsWow64Process = false;
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(IsWow64());
  EXPECT_EQ(sim::CountCalls("GetProcAddress(IsWow64Process)"), 2u);

  ResetSystemVersionCache();
  sim::machine().os.hasIsWow64Process = true;
  sim::FailCall("IsWow64Process", win::kErrorAccessDenied);
  EXPECT_FALSE(IsWow64());
  EXPECT_TRUE(IsWow64());
  EXPECT_TRUE(IsWow64());
  EXPECT_EQ(sim::CountCalls("IsWow64Process"), 2u);

  ResetSystemVersionCache();
  sim::machine().os.wow64 = false;
  EXPECT_FALSE(IsWow64());
  sim::machine().os.wow64 = true;
  EXPECT_FALSE(IsWow64());
}

// The skip argument lets that many SysAllocString calls pass before the failing one, so each round
// fails a different string. RunToEnd runs until the process exits and returns exit code 8. The
// message sink is reset each round so that the last message is this round's out-of-memory report.
TEST_F(SystemVersion, AStringThatCannotBeMadeForWmiIsTheOutOfMemoryExit) {
  for (int skip : {0, 1, 2}) {  // the namespace, the query language, the query
    sim::Reset();
    ResetSystemVersionCache();
    ResetMessageSink();
    sim::machine().os.build = 22000;
    sim::FailCall("SysAllocString", 0x8007000Eu, skip);
    EXPECT_EQ(sim::RunToEnd([] { return IsWindows11OrLater() ? 1 : 0; }), 8u) << skip;
    ASSERT_FALSE(SentMessages().empty());
    EXPECT_EQ(SentMessages().back().code, kMessageOutOfMemory);
  }
}
