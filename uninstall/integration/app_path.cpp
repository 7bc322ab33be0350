/*
 * Registers the archiver's App Paths entry, naming its executable and the executable's folder,
 * under the machine root. The writes go first to the default registry view and then again to the
 * 64-bit view. The first write also serves as the test for administrator rights.
 */
#include "common/paths.h"
#include "common/strings.h"
#include "integration/associations.h"
#include "integration/product_files.h"
#include "integration/shell_extension.h"
#include "platform/win_constants.h"
#include "settings/registry_access.h"

namespace {
constexpr RegRoot kHklm = RegRoot::LocalMachine;
constexpr WChar kAppPathKey[] = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Norvex.exe";

void WriteAppPath(const WChar* exe, const WChar* folder) {
  WriteString(kHklm, kAppPathKey, nullptr, exe);
  WriteString(kHklm, kAppPathKey, u"Path", folder);
}
}  // namespace

bool RegisterAppPath() {
  WChar exe[kPathCapacity];
  ProductFilePath(u"Norvex.exe", exe);
  // Only access denied stops here, before anything else is written; any other error lets the
  // writes go on.
  if (WriteString(kHklm, kAppPathKey, nullptr, exe) == win::kErrorAccessDenied) return false;
  WriteString(kHklm, u"", u"exe32", exe);
  WChar folder[kPathCapacity];
  CopyText(folder, exe, kPathCapacity);
  RemoveName(folder);
  WriteString(kHklm, kAppPathKey, u"Path", folder);
  // Under WOW64 the 64-bit view gets the entry too; elsewhere the same writes are repeated.
  UseWideRegistryView(true);
  WriteAppPath(exe, folder);
  UseWideRegistryView(false);
  return true;
}
