/*
 * Moves a path now, or, with the delay flag, records the move for the next system restart.
 */
#include "platform/file_moves.h"
#include "platform/win32/win32_text.h"

namespace platform {
bool MovePath(const WChar* from, const WChar* to) {
  return ::MoveFileW(Wide(from), Wide(to)) != FALSE;
}

bool MovePathAtRestart(const WChar* from, const WChar* to) {
  return ::MoveFileExW(Wide(from), Wide(to), MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}
}  // namespace platform
