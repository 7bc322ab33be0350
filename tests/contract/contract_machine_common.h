/*
 * Holds what both backends share. Each contract test's SetUp prepares the backend and then resets
 * process state. A ScratchFolder is named after the running test, cleared of anything left over,
 * created, and deleted again through RemoveTree when it is destroyed. RemoveTree walks a folder
 * with long-path prefixes, clears attributes and deletes from the leaves up. WriteWhole and
 * ReadWhole move whole files through the tool's File.
 */
#pragma once
// The parts of the contract machine that both backends share; included by each backend's file.
#include "app/process_state.h"
#include "common/file.h"
#include "contract/contract_machine.h"
#include "platform/files.h"
#include "platform/win_constants.h"

inline void Contract::SetUp() {
  // Order matters: on the simulation, preparing the machine resets it entirely, so process state
  // is reset only afterwards and no test inherits another's.
  PrepareContractMachine();
  ResetProcessState();
}

namespace contract_detail {
// Deletes a tree through "\\?\" paths, so that no length or name rule gets in the way.
inline void RemoveTree(const std::u16string& path) {
  // The recursion passes the plain path and adds the prefix at each level, so "\\?\" is never
  // doubled.
  std::u16string longPath = u"\\\\?\\" + path;
  platform::FoundFile found;
  void* search = platform::FindFirst((longPath + u"\\*").c_str(), found);
  if (search != platform::kInvalidHandle) {
    do {
      std::u16string name(found.name);
      // The search yields "." and ".."; recursing into them would walk back up or loop on the same
      // folder.
      if (name == u"." || name == u"..") continue;
      std::u16string child = path + u"\\" + name;
      bool folder = (found.attributes & win::kFileAttributeDirectory) != 0;
      if (folder && !(found.attributes & win::kFileAttributeReparsePoint)) {
        RemoveTree(child);
      } else if (folder) {  // a link: only the link goes
        platform::RemoveFolder((u"\\\\?\\" + child).c_str());
      } else {
        // Attributes are cleared first so that read-only files can be deleted as well.
        platform::ChangeAttributes((u"\\\\?\\" + child).c_str(), 0);
        platform::RemoveFileAt((u"\\\\?\\" + child).c_str());
      }
    } while (platform::FindNext(search, found));
    platform::FindEnd(search);
  }
  // This also runs when the search found nothing, as for a path that does not exist. The results
  // are ignored, so a missing tree is no error.
  platform::ChangeAttributes(longPath.c_str(), 0);
  platform::RemoveFolder(longPath.c_str());
}
}  // namespace contract_detail

ScratchFolder::ScratchFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("nvx-") + (test ? test->test_suite_name() : "contract") + "-" +
                     (test ? test->name() : "scratch");
  path_ = ScratchBase();
  // Each byte becomes one UTF-16 unit, and '/' becomes '-' so that it cannot split the path. For
  // example, suite "Inst/Dialog" with test "Run/0" gives "nvx-Inst-Dialog-Run-0".
  for (char c : name) path_ += c == '/' ? u'-' : char16_t(static_cast<unsigned char>(c));
  contract_detail::RemoveTree(path_);  // left over from a run that did not finish
  if (!platform::CreateFolder(path_.c_str())) ADD_FAILURE() << "cannot make the scratch folder";
}

ScratchFolder::~ScratchFolder() { contract_detail::RemoveTree(path_); }

std::u16string ScratchFolder::operator/(std::u16string_view name) const {
  return path_ + u"\\" + std::u16string(name);
}

inline void ScratchContract::SetUp() {
  Contract::SetUp();
  scratch_.emplace();
}

bool WriteWhole(const std::u16string& path, std::string_view content) {
  File f;
  // The && chain stops at the first failure, so a failed Create skips Write and Close, and a
  // failed Write skips Close.
  return f.Create(path.c_str(), 0) && f.Write(content.data(), uint32_t(content.size())) && f.Close();
}

std::optional<std::string> ReadWhole(const std::u16string& path) {
  File f;
  if (!f.Open(path.c_str(), 0)) return std::nullopt;
  std::string all;
  char piece[4096];
  while (uint32_t n = f.Read(piece, sizeof(piece))) all.append(piece, n);
  return all;
}
