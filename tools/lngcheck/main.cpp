// nvx-lngcheck: checks language files "uninstall.lng" for translators and packagers.
//
//   nvx-lngcheck [--warnings-as-errors] <file>...
//
// Reports, with line numbers, what the tool would make of each file. Exit status: 0 when no file
// has errors, 1 when one has (or a warning, with --warnings-as-errors), 2 when a file cannot be
// read or the command line is wrong.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/lngcheck/language_check.h"

namespace {
const char* Label(Severity s) { return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "note"; }

int Usage() {
  std::fprintf(stderr, "usage: nvx-lngcheck [--warnings-as-errors] <uninstall.lng>...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  bool strict = false;
  int files = 0, status = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--warnings-as-errors") == 0) {
      strict = true;
      continue;
    }
    if (argv[i][0] == '-') return Usage();
    ++files;
    const char* name = argv[i];
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", name);
      status = 2;
      continue;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LanguageCheck check = CheckLanguageFile(bytes);
    std::printf("%s: note: encoding %s; %d entries; reads %s\n", name, check.encoding.c_str(), check.entries,
                check.rightToLeft ? "right to left" : "left to right");
    for (const Finding& f : check.findings) {
      if (f.line > 0)
        std::printf("%s:%d: %s: %s\n", name, f.line, Label(f.severity), f.message.c_str());
      else
        std::printf("%s: %s: %s\n", name, Label(f.severity), f.message.c_str());
    }
    const int errors = check.Count(Severity::Error), warnings = check.Count(Severity::Warning);
    std::printf("%s: %d error%s, %d warning%s\n", name, errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    if ((errors > 0 || (strict && warnings > 0)) && status == 0) status = 1;
  }
  return files == 0 ? Usage() : status;
}
