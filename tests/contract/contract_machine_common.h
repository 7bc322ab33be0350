#pragma once
#include "app/process_state.h"
#include "contract/contract_machine.h"

inline void Contract::SetUp() {
  PrepareContractMachine();
  ResetProcessState();
}
