#pragma once
// Who the process runs as, from its access token.

namespace platform {
struct TokenFacts {
  bool elevated = false;     // TokenElevation: the full token of an administrator
  bool localSystem = false;  // TokenUser is the well-known SID S-1-5-18
};
// OpenProcessToken(TOKEN_QUERY) and GetTokenInformation for TokenElevation and TokenUser. False
// when either cannot be read (Windows before Vista has no TokenElevation); facts are then unset.
bool QueryProcessToken(TokenFacts& facts);
}  // namespace platform
