#include "common/exe_path.h"
#include "common/paths.h"
#include "common/strings.h"
#include "integration/integration_names.h"

void ProductFilePath(const WChar* fileName, WChar* out) {
  GetExePath(out, kPathCapacity);
  ReplaceName(out, fileName, kPathCapacity);
}
