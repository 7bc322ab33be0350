/*
 * Keeps the one ProcessResources instance, resets it, and scales sizes by the screen's vertical
 * DPI, which is looked up on first use and cached in the instance.
 */
#include "runtime/process_resources.h"

ProcessResources& Process() {
  static ProcessResources resources;
  return resources;
}

void ResetProcessResources() { Process() = ProcessResources{}; }

int ScaleByDpi(int value) {
  int& dpi = Process().DpiCache;
  if (dpi == 0) dpi = platform::ScreenPixelsPerInchY();
  // The product is taken in 64 bits before dividing: at 144 DPI, 10 becomes 10 * 144 / 96 = 15.
  return int(int64_t(value) * dpi / 96);
}
