// Where temporary files go: the user's setting, the system's folder, or a last resort.
#include <gtest/gtest.h>

#include "common/strings.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_registry.h"
#include "platform/win_constants.h"
#include "support/fresh_process.h"
#include "support/text.h"
#include "uninstaller/temp_folder.h"

namespace {
using TempFolder = FreshProcess;

// Writes the TempFolder string value under HKCU\Software\Norvex\Paths.
void SetSetting(std::u16string_view value) {
  sim::PutRegistryValue(u"HKCU\\Software\\Norvex\\Paths", u"TempFolder", sim::StringValue(value));
}

// The buffer always holds kPathCapacity units while GetTempFolder is told a possibly smaller
// capacity, so short capacities are tested without overrunning.
std::u16string Folder(bool acceptEmpty, size_t capacity = kPathCapacity) {
  WChar out[kPathCapacity];
  GetTempFolder(out, capacity, acceptEmpty);
  return out;
}
}  // namespace

TEST_F(TempFolder, TheSettingWinsWhenItNamesSomethingThatExists) {
  sim::AddDrive(u'D');
  sim::MakeFolder(u"D:\\Scratch");
  sim::SetEnvironmentVariable(u"SCRATCH", u"D:\\Scratch");
  struct Case {
    const char16_t* setting;
    const char16_t* folder;
  } cases[] = {
      {u"D:\\Scratch", u"D:\\Scratch\\"},
      {u"D:\\Scratch\\", u"D:\\Scratch\\"},
      {u"%SCRATCH%", u"D:\\Scratch\\"},
      {u"D:\\Missing", u"C:\\users\\root\\Temp\\"},
      {u"%UNSET%", u"C:\\users\\root\\Temp\\"},
  };
  for (const auto& c : cases) {
    SetSetting(c.setting);
    EXPECT_EQ(Folder(false), c.folder) << Utf8(c.setting);
  }
}

// With no setting, or an empty one, acceptEmpty true returns "", while false returns the system
// folder.
TEST_F(TempFolder, AnEmptySettingIsTakenOnlyWhenAskedFor) {
  EXPECT_EQ(Folder(true), u"");
  EXPECT_EQ(Folder(false), u"C:\\users\\root\\Temp\\");
  SetSetting(u"");
  EXPECT_EQ(Folder(true), u"");
}

// A fixed folder at the drive root is one any user can create and fill.
TEST_F(TempFolder, WithoutTheSystemFolderThereIsNone) {
  // When GetTempPathW fails, or its folder does not fit in capacity 10, the result is empty.
  sim::FailCall("GetTempPathW", win::kErrorAccessDenied);
  EXPECT_EQ(Folder(false), u"");
  sim::machine().tempFolder = u"C:\\very\\long\\temporary\\folder\\";
  EXPECT_EQ(Folder(false, 10), u"") << "a system folder that does not fit";
}
