#pragma once
#include <gtest/gtest.h>

#include "app/process_state.h"
#include "platform/sim/sim.h"
#include "support/exe_resources.h"

// Every test starts on a fresh simulated machine with a fresh process state.
class FreshProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Reset();
    InstallExeResources();
    ResetProcessState();
  }
};
