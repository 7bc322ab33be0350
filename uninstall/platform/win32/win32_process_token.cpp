/*
 * Reads whether the current process's token is elevated and whether it belongs to the local system
 * account. The token is closed before the answers are checked.
 */
#include "platform/process_token.h"
#include "platform/win32/win32_text.h"

namespace platform {
bool QueryProcessToken(TokenFacts& facts) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  union {
    TOKEN_USER user;
    // Sized for the largest SID, so the variable-length TokenUser answer fits in one call.
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } user;
  bool ok = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
            ::GetTokenInformation(token, TokenUser, &user, sizeof user, &size);
  ::CloseHandle(token);
  if (!ok) return false;
  facts.elevated = elevation.TokenIsElevated != 0;
  facts.localSystem = ::IsWellKnownSid(user.user.User.Sid, WinLocalSystemSid) != FALSE;
  return true;
}
}  // namespace platform
