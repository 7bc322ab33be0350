/*
 * Both questions ask the platform for the process token's facts, and a failed query answers true.
 */
#include "common/process_rights.h"

#include "platform/process_token.h"

bool RunsElevated() {
  platform::TokenFacts facts;
  return !platform::QueryProcessToken(facts) || facts.elevated;
}

bool RunsAsLocalSystem() {
  platform::TokenFacts facts;
  return !platform::QueryProcessToken(facts) || facts.localSystem;
}
