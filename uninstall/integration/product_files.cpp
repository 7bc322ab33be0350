#include "integration/product_files.h"

#include "common/exe_path.h"
#include "common/paths.h"
#include "common/strings.h"

void ProductFilePath(const WChar* fileName, WChar* out) {
  GetExePath(out, kPathCapacity);
  ReplaceName(out, fileName, kPathCapacity);
}
