/*
 * Answers questions about the running system from a process-wide cache that is filled on the first
 * call. Each platform query therefore runs once until ResetSystemVersionCache. IsWow64 caches only
 * a definite answer.
 */
#include "common/system_version.h"

#include <string>
#include <vector>

#include "platform/version_facts.h"
#include "platform/win_constants.h"

namespace {
struct VersionCache {
  // -1 marks that the question has not been asked.
  int32_t platformId = -1;
  uint32_t major = 0, minor = 0;
  int32_t wow64 = -1;
  bool windows11Known = false, windows11 = false;
};

VersionCache& cache() {
  static VersionCache c;
  return c;
}
}  // namespace

void ResetSystemVersionCache() { cache() = VersionCache{}; }

uint32_t WinNtVersion() {
  auto& c = cache();
  if (c.platformId == -1) {
    platform::OsVersion v;  // a failed query leaves it zero, as initialised
    platform::QueryOsVersion(v);
    c.platformId = int32_t(v.platformId);
    c.major = v.major;
    c.minor = v.minor;
  }
  // Windows 6.1 gives 6 * 256 + 1 = 0x0601. Any other platform id, such as a failed query's zero,
  // answers 0x0501.
  if (uint32_t(c.platformId) == win::kPlatformWin32Nt) return c.major * 256 + c.minor;
  return 0x0501;
}

bool IsWow64() {
  auto& c = cache();
  if (c.wow64 != -1) return c.wow64 == 1;
  switch (platform::QueryWow64Process()) {
    case platform::Wow64Answer::Yes: c.wow64 = 1; return true;
    case platform::Wow64Answer::No: c.wow64 = 0; return false;
    default: return false;  // no answer: asked again next time
  }
}

bool OsNameMentionsWindows10() {
  std::vector<std::u16string> names;
  if (!platform::QueryOperatingSystemNames(names)) return false;
  for (const auto& name : names)
    if (name.find(u"Windows 10") != std::u16string::npos) return true;
  return false;
}

bool IsWindows11OrLater() {
  auto& c = cache();
  if (!c.windows11Known) {
    platform::OsVersion v;
    // This queries the version again rather than using the cache, because it needs the build
    // number.
    platform::QueryOsVersion(v);
    if (v.major > 10)
      c.windows11 = true;
    else if (v.major == 10 && v.build > 21999)
      c.windows11 = !OsNameMentionsWindows10();
    else
      c.windows11 = false;
    c.windows11Known = true;
  }
  return c.windows11;
}
