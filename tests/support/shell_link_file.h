/*
 * Reads a shortcut back through the platform shell link wrappers. It creates the link object, gets
 * its persist-file interface, loads the file read-only, then copies each property into a
 * ShellLinkFile. Each object obtained is released before returning, persist file first. A failed
 * load answers nullopt, while a failing getter only leaves its field empty.
 */
#pragma once
// Reading a shortcut file back through the shell link object, for assertions.
#include <optional>
#include <string>

#include "platform/shell_links.h"
#include "platform/win_constants.h"

// Fields stay empty, and iconIndex stays -1, when their getter does not fill them.
struct ShellLinkFile {
  std::u16string target, description, icon, workingFolder, arguments;
  int iconIndex = -1;
};

// The shortcut's properties, or nothing when the file cannot be loaded as one.
inline std::optional<ShellLinkFile> ReadShellLinkFile(const std::u16string& path) {
  platform::ShellLinkObject link = nullptr;
  if (!platform::Succeeded(platform::CreateShellLink(&link))) return std::nullopt;
  platform::PersistFileObject file = nullptr;
  std::optional<ShellLinkFile> result;
  if (platform::Succeeded(platform::QueryPersistFile(link, &file))) {
    if (platform::Succeeded(platform::LoadLinkFile(file, path.c_str(), win::kStgmRead))) {
      // One buffer of 2048 WChar units is shared by all five getters, each given that capacity.
      constexpr int kCapacity = 2048;
      WChar text[kCapacity];
      ShellLinkFile read;
      // Copies only after a successful call, so a property the link cannot report keeps its empty
      // default.
      auto take = [&](platform::HResult hr, std::u16string& into) {
        if (platform::Succeeded(hr)) into = text;
      };
      // The buffer is cleared before each getter, so a getter that succeeds without writing yields
      // "" and not the previous property's text.
      text[0] = 0, take(platform::GetLinkPath(link, text, kCapacity), read.target);
      text[0] = 0, take(platform::GetLinkDescription(link, text, kCapacity), read.description);
      text[0] = 0, take(platform::GetLinkIconLocation(link, text, kCapacity, &read.iconIndex), read.icon);
      text[0] = 0, take(platform::GetLinkWorkingDirectory(link, text, kCapacity), read.workingFolder);
      text[0] = 0, take(platform::GetLinkArguments(link, text, kCapacity), read.arguments);
      result = read;
    }
    // Released only inside this branch, because the persist file exists only when the query
    // succeeded.
    platform::ReleasePersistFile(file);
  }
  // The link is released on every path past its creation, including a failed query or load.
  platform::ReleaseShellLink(link);
  return result;
}
