#pragma once
#include "platform/utf16.h"

// A file of the product, which lies beside this tool: out holds kPathCapacity characters. False,
// with out empty, when the tool's own path cannot be had: a bare name would name a file in
// whatever folder is current.
bool ProductFilePath(const WChar* fileName, WChar* out);
