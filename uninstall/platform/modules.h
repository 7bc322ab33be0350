#pragma once
#include <cstdint>

#include "platform/utf16.h"

namespace platform {
using ModuleHandle = void*;  // an HINSTANCE / HMODULE

// GetModuleHandleW(NULL): the executable's own module.
ModuleHandle ExecutableModule();
// GetModuleFileNameW: characters copied without terminator; capacity when cut, in which case the
// text may be left unterminated (Wine does so, Windows since Vista terminates it); 0 on failure.
uint32_t ModuleFileName(ModuleHandle module, WChar* dest, uint32_t capacity);
// LoadStringW: characters copied without terminator (cut to capacity - 1), 0 when the module has
// no such string.
int LoadStringFrom(ModuleHandle module, uint32_t id, WChar* dest, int capacity);
}  // namespace platform
