#pragma once
#include "platform/utf16.h"

// A file of the product, which lies beside this tool: out holds kPathCapacity characters.
void ProductFilePath(const WChar* fileName, WChar* out);
