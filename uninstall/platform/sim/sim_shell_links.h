#pragma once
// The simulated shell link object. A ".lnk" file of the simulation is an ordinary file of the
// simulated file system whose content holds the link's properties (a private encoding: read
// links back through the platform's getters). Loading takes every property from the file;
// saving writes them all to a new file, and needs the folder to exist.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace sim {
struct ShellLinkProperties {
  std::u16string target, description, arguments, workingFolder, icon;
  int iconIndex = 0;
};

struct ShellLinkObject {
  uint32_t references = 0;
  ShellLinkProperties properties;
  std::u16string currentFile;  // the file named by the last Load, or Save that remembers
};

struct ShellLinkObjects {
  std::map<uintptr_t, ShellLinkObject> live;  // by object number
  uintptr_t next = 1;
};

// Shell link objects made and not yet released to the end.
size_t LiveShellLinks();
}  // namespace sim
