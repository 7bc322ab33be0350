#pragma once
// The machine the contract suite runs on: the simulation on the host, the real API under Wine.
// Both must answer alike; the simulation's default profile is that of the Wine test machine
// (Windows 10 build 18362, 64-bit, ANSI code page 1252).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf16.h"

void PrepareContractMachine();
void SetTestEnvironmentVariable(const WChar* name, const WChar* value);  // null value removes
// A language resource library with a few German strings (5101, 5106 to 5109), no "RTL" dialog.
std::u16string TestLanguageLibraryPath();

// Where scratch folders go, with a trailing backslash: the user's temporary folder on Windows,
// the same "C:\users\root\Temp\" on the simulation.
std::u16string ScratchBase();

// A folder of the running test's own under ScratchBase(), empty when made and removed with all it
// holds (read-only entries and paths past 260 characters too) when destroyed.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::u16string& Path() const { return path_; }
  std::u16string operator/(std::u16string_view name) const;

 private:
  std::u16string path_;  // no trailing backslash
};

class Contract : public ::testing::Test {
 protected:
  void SetUp() override;
};

// A contract test with a scratch folder of its own, made empty before the test and removed after.
class ScratchContract : public Contract {
 protected:
  void SetUp() override;
  void TearDown() override { scratch_.reset(); }
  std::u16string In(std::u16string_view name) const { return *scratch_ / name; }
  const std::u16string& Scratch() const { return scratch_->Path(); }

 private:
  std::optional<ScratchFolder> scratch_;
};

// A whole file written, or read back (nothing when it cannot be opened), through the tool's File.
bool WriteWhole(const std::u16string& path, std::string_view content);
std::optional<std::string> ReadWhole(const std::u16string& path);
