#include "uninstaller/self_removal.h"

#include "common/paths.h"
#include "common/run_log.h"
#include "common/strings.h"
#include "platform/environment.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/process_start.h"
#include "platform/win_constants.h"

namespace {
constexpr int kDeletionTries = 5;
constexpr size_t kCommandCapacity = 1024;

// A failed try leaves the executable, so the next one is nested under "if exist": once it is
// gone the rest is skipped, as a jump out of a loop would (there are no labels on a command line).
void AppendTries(WChar* out, size_t capacity) {
  constexpr WChar kTry[] = u"del \"%NVX_UNINSTALL_EXE%\" & rd \"%NVX_UNINSTALL_FOLDER%\"";
  constexpr WChar kIfStill[] = u" & if exist \"%NVX_UNINSTALL_EXE%\" (";
  for (int i = 0; i < kDeletionTries; ++i) {
    if (i > 0) AppendText(out, kIfStill, capacity);
    AppendText(out, kTry, capacity);
  }
  for (int i = 1; i < kDeletionTries; ++i) AppendText(out, u")", capacity);
}
}  // namespace

bool MakeSelfRemovalCommand(const WChar* interpreter, bool silent, WChar* out, size_t capacity) {
  WChar command[kCommandCapacity] = u"\"";
  AppendText(command, interpreter, kCommandCapacity);
  // "start /wait": the interpreter does not wait for a windowed program on its own.
  AppendText(command, u"\" /d /e:on /v:off /s /c \"start \"\" /wait \"%NVX_UNINSTALL_EXE%\" /wait & ",
             kCommandCapacity);
  AppendTries(command, kCommandCapacity);
  if (!silent)
    AppendText(command, u" & if exist \"%NVX_UNINSTALL_EXE%\" \"%NVX_UNINSTALL_EXE%\" /warning",
               kCommandCapacity);
  AppendText(command, u"\"", kCommandCapacity);
  size_t length = TextLength(command);
  if (length + 1 >= kCommandCapacity || length >= capacity) return false;
  CopyText(out, command, capacity);
  return true;
}

bool StartSelfRemoval(const WChar* exe, const WChar* folder, bool silent) {
  // The system folder's interpreter: COMSPEC comes from the user's environment.
  WChar interpreter[kPathCapacity];
  uint32_t length = platform::SystemFolder(interpreter, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) {
    LogFailure("GetSystemDirectoryW", platform::LastError(), "self-removal");
    return false;
  }
  JoinPath(interpreter, u"cmd.exe", interpreter, kPathCapacity);
  WChar command[kCommandCapacity];
  if (!MakeSelfRemovalCommand(interpreter, silent, command, kCommandCapacity)) {
    LogLine("self-removal: command too long");
    return false;
  }
  if (!platform::WriteEnvironmentVariable(kSelfRemovalExeVariable, exe) ||
      !platform::WriteEnvironmentVariable(kSelfRemovalFolderVariable, folder)) {
    LogFailure("SetEnvironmentVariableW", platform::LastError(), "self-removal");
    return false;
  }
  LogLine("self-removal: ", {command});
  LogLine("self-removal: ", {kSelfRemovalExeVariable, u"=", exe, u", ", kSelfRemovalFolderVariable, u"=", folder});
  // No handle of this process is passed on: the interpreter outlives it.
  if (platform::StartProcess(command, false, 0, win::kSwHide)) return true;
  LogFailure("CreateProcessW", platform::LastError(), "self-removal");
  return false;
}
