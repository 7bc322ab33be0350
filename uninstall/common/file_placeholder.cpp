// Stand-in until the file layer lands: every Open fails.
#include "common/file.h"

// The handle starts as all bits set, the invalid-handle value, and nothing in this file changes
// it.
File::File() : Handle(reinterpret_cast<void*>(intptr_t(-1))) {}
File::~File() {}
// Open and Create always fail, so callers always take their error path.
bool File::Open(const WChar*, uint32_t) { return false; }
bool File::Close() { return true; }
uint32_t File::Read(void*, uint32_t) { return 0; }
void File::Seek(int64_t, SeekOrigin) {}
int64_t File::Tell() { return -1; }
bool File::IsOpened() const { return false; }
bool File::Create(const WChar*, uint32_t) { return false; }
bool File::Write(const void*, uint32_t) { return false; }
