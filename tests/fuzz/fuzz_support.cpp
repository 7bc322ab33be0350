/*
 * Helpers shared by the fuzz targets. StartFreshProcess resets the simulated system and process
 * state and takes texts from the executable; Utf16Units turns fuzzer bytes into little-endian
 * UTF-16 units; FuzzFailure prints the failed check and aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "app/process_state.h"
#include "lang/string_lookup.h"
#include "platform/sim/sim.h"
#include "support/exe_resources.h"

void StartFreshProcess() {
  sim::Reset();
  InstallExeResources();
  ResetProcessState();
  // The texts come from the executable, as when no language resource library is installed.
  Resources().ExeInstance = Resources().ResourceInstance = sim::kExeModule;
}

std::u16string Utf16Units(const uint8_t* data, size_t size) {
  // An odd trailing byte is dropped: 5 bytes give 2 units.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  return units;
}

void FuzzFailure(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  // Aborting stops the run at the failed check, so the fuzzer records it as a crash.
  std::abort();
}
