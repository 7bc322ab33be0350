/*
 * Drives whole runs of the uninstall tool on the simulated machine and separates what the product
 * owns from everything else. PlantInstalledProduct lays down the installed files, marks the tool
 * as running and plants Windows' classes. RunToolProcess resets process state, builds a quoted
 * command line and runs the entry point to its end. Snapshots taken around a run pass through
 * IsProductRegistryLine and ProductFileLocations, so the foreign diffs show only changes outside
 * the product's keys, values and folders.
 */
#include "support/whole_run.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "app/entry.h"
#include "app/process_state.h"
#include "platform/sim/sim.h"
#include "support/integration_machine.h"

namespace {
// The same path serves as the file marked running and as the program named on the command line.
const std::u16string kTool = kInstallFolder + u"\\uninstall.exe";
}  // namespace

void PlantInstalledProduct() {
  PlaceProductFiles();
  for (const char16_t* name : {u"norvex.chm", u"Formats\\7z.fmt", u"Formats\\zip.fmt", u"uninstall.exe"})
    sim::MakeFile(kInstallFolder + u"\\" + name, "data");
  // Marks the tool's own file as running; it is also listed in Uninstall.lst.
  sim::MarkRunning(kTool);
  // CRLF-separated names relative to the installation folder, including the Formats folder after
  // its files. nvxnew.dat and zipnew.dat are listed but not placed here.
  sim::MakeFile(kInstallFolder + u"\\Uninstall.lst",
                "Formats\\7z.fmt\r\nFormats\\zip.fmt\r\nFormats\r\nNorvex.exe\r\nnvxext.dll\r\nnvxext64.dll\r\n"
                "norvex.chm\r\nnvxnew.dat\r\nzipnew.dat\r\nuninstall.exe\r\nUninstall.lst\r\n");
  PlantWindowsClasses();
}

int RunToolProcess(std::u16string_view switches) {
  ResetProcessState();
  sim::machine().commandLine = u"\"" + kTool + u"\" " + std::u16string(switches);
  return int(sim::RunToEnd([] { return RunProcess(sim::kExeModule); }));
}

namespace {
// Sizes are compared first, then byte by byte through tolower. The cast to unsigned char keeps
// bytes above 127 valid arguments.
bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Key names that are the product's wherever they stand: its ProgIDs, its handler and CLSID keys,
// App Paths, the uninstall entry, and "Software\Norvex" itself.
constexpr std::string_view kProductKeyNames[] = {
    "Norvex", "Norvex32", "Norvex.ZIP", "Norvex.REV", ".rev", "Norvex.exe", "Norvex archiver",
    "{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}", "{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}"};
// Values of the product's in keys of Windows: the shell extensions' approvals and the
// default-programs registration.
constexpr std::string_view kProductValueNames[] = {
    "\"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F64}\"", "\"{5E7A0C41-3D2B-4F19-A6C8-2B9D41E07F13}\"",
    "\"Norvex\""};

bool IsProductKeyName(std::string_view name) {
  return std::any_of(std::begin(kProductKeyNames), std::end(kProductKeyNames),
                     [&](std::string_view own) { return SameNoCase(name, own); });
}
}  // namespace

// Either the value name or any path component can make a line the product's. For a line "X :
// \"Norvex\" = ...", the name "\"Norvex\"" matches. For "HKLM\Software\Classes\Norvex.ZIP\shell",
// the component Norvex.ZIP matches.
bool IsProductRegistryLine(std::string_view line) {
  // "<key>", "<key> : <value name> = <data>" or "<key> -> <link target>".
  const size_t valueAt = line.find(" : ");
  // With neither separator present, min gives npos and the whole line is the key. A value line
  // cuts at " : " and a link line at " -> ".
  std::string_view key = line.substr(0, std::min(valueAt, line.find(" -> ")));
  if (valueAt != line.npos) {
    std::string_view name = line.substr(valueAt + 3);
    // The value name ends at " = ", or runs to the end when no data follows.
    name = name.substr(0, name.find(" = "));
    if (std::any_of(std::begin(kProductValueNames), std::end(kProductValueNames),
                    [&](std::string_view own) { return SameNoCase(name, own); }))
      return true;
  }
  // Visits every backslash-separated component, the last included, because start may reach
  // key.size(). An empty key or a trailing backslash yields an empty component, which matches no
  // name.
  for (size_t start = 0; start <= key.size();) {
    const size_t end = std::min(key.find('\\', start), key.size());
    if (IsProductKeyName(key.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

const std::vector<std::u16string>& ProductFileLocations() {
  // Built once on first call. It lists the installation folder, both users' program groups, the
  // Start Menu and desktop shortcuts, and the roaming data folder.
  static const std::vector<std::u16string> locations{
      kInstallFolder,
      u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex",
      u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Norvex",
      u"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Norvex.lnk",
      u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Norvex.lnk",
      u"C:\\users\\root\\Desktop\\Norvex.lnk",
      u"C:\\users\\Public\\Desktop\\Norvex.lnk",
      u"C:\\users\\root\\AppData\\Roaming\\Norvex",
  };
  return locations;
}

std::vector<std::string> ForeignRegistry(const sim::RegistrySnapshot& snapshot) {
  std::vector<std::string> lines;
  for (const std::string& line : snapshot.lines)
    if (!IsProductRegistryLine(line)) lines.push_back(line);
  return lines;
}

std::string ForeignRegistryChanges(const sim::RegistrySnapshot& before, const sim::RegistrySnapshot& after) {
  // Each filtered list is wrapped as a snapshot, so a product line added or removed never appears
  // in the diff.
  return sim::DiffRegistry({ForeignRegistry(before)}, {ForeignRegistry(after)});
}

std::string ForeignFileChanges(const sim::FileSnapshot& before, const sim::FileSnapshot& after) {
  // The product's locations are passed so the diff leaves them out.
  return sim::DiffFiles(before, after, ProductFileLocations());
}
