#pragma once
// What the fuzz targets share: every input runs in a fresh process on a fresh simulated machine,
// and a property that does not hold ends the run as a crash, which libFuzzer keeps as a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error_handler.h"
#include "platform/sim/sim.h"
#include "platform/utf16.h"

// The default machine with the executable's resources, and every process-wide object in the
// state a new process finds it in, its texts taken from the executable.
void StartFreshProcess();

// The input as bytes, and as UTF-16LE code units (an odd last byte is dropped).
inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
std::u16string Utf16Units(const uint8_t* data, size_t size);

[[noreturn]] void FuzzFailure(const char* file, int line, const char* what);
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : FuzzFailure(__FILE__, __LINE__, #condition))

// Runs one input's work. A run that ends through the error handler is a finding too: no input of
// the size a target is given may exhaust the machine's memory.
template <typename Work>
void RunInput(Work work) {
  uint32_t status = sim::RunToEnd([&] {
    work();
    return 0;
  });
  if (status != 0)
    FuzzFailure(__FILE__, __LINE__,
                status == NVX_EXIT_OUT_OF_MEMORY ? "the run ended out of memory" : "the run ended early");
}
