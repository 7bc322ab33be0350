/*
 * Builds a product file's path from this tool's own path by swapping in the given file name.
 */
#include "integration/product_files.h"

#include "common/exe_path.h"
#include "common/paths.h"
#include "common/strings.h"

bool ProductFilePath(const WChar* fileName, WChar* out) {
  GetExePath(out, kPathCapacity);
  if (out[0] == 0) return false;
  ReplaceName(out, fileName, kPathCapacity);
  return true;
}
