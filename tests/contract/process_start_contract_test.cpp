// Starting a program by its command line.
#include <string>

#include "contract/contract_machine.h"
#include "platform/last_error.h"
#include "platform/process_start.h"
#include "platform/win_constants.h"

using ProcessStartContract = Contract;

namespace {
// Takes the line by value and passes its data, so the starter gets a writable copy. It clears the
// last error first and returns 0 on success, or the error otherwise.
uint32_t ErrorOfStart(std::u16string line) {
  platform::SetLastErrorCode(0);
  return platform::StartProcess(line.data(), true, 0, win::kSwHide) ? 0 : platform::LastError();
}
}  // namespace

TEST_F(ProcessStartContract, TheCommandInterpreterStartsHidden) {
  // A full path starts the interpreter, with or without quotes.
  EXPECT_EQ(ErrorOfStart(u"C:\\windows\\system32\\cmd.exe /c exit"), 0u);
  EXPECT_EQ(ErrorOfStart(u"\"C:\\windows\\system32\\cmd.exe\" /c exit"), 0u);
  EXPECT_EQ(ErrorOfStart(u"cmd /c exit"), 0u);  // found in the system folder
}

TEST_F(ProcessStartContract, AMissingProgramIsNotFound) {
  EXPECT_EQ(ErrorOfStart(u"C:\\no such folder\\cmd.exe /c exit"), win::kErrorFileNotFound);
  EXPECT_EQ(ErrorOfStart(u" /c exit"), win::kErrorFileNotFound);  // no program named
}
