#pragma once
// The machine the contract suite runs on: the simulation on the host, the real API under Wine.
// Both must answer alike; the simulation's default profile is that of the Wine test machine
// (Windows 10 build 18362, 64-bit, ANSI code page 1252).
#include <gtest/gtest.h>

#include "platform/utf16.h"

void PrepareContractMachine();
void SetTestEnvironmentVariable(const WChar* name, const WChar* value);  // null value removes

class Contract : public ::testing::Test {
 protected:
  void SetUp() override;
};
