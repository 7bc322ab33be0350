// The standard library's error paths, made small for uninstall.exe alone (the test programs keep
// the library's own). The tool is built without exceptions: a failed allocation or a container
// that cannot grow goes straight to the out-of-memory exit, which ends the process where it is,
// also inside a callback of Windows.
#include <bits/functexcept.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/program.h"

namespace std {
void __throw_bad_alloc() { EndOutOfMemory(); }
void __throw_length_error(const char*) { EndOutOfMemory(); }
void __throw_bad_array_new_length() { EndOutOfMemory(); }
// A position outside a string or text from a null pointer is a fault of the program: it ends
// the process as an uncaught exception would.
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_bad_function_call() { abort(); }
}  // namespace std

// Function-local statics: the tool runs on one thread, so the first use simply marks the guard.
// The library's versions lock and may throw.
extern "C" {
int __cxa_guard_acquire(uint64_t* guard) { return *reinterpret_cast<char*>(guard) == 0; }
void __cxa_guard_release(uint64_t* guard) { *reinterpret_cast<char*>(guard) = 1; }
void __cxa_guard_abort(uint64_t*) {}
}

namespace __gnu_cxx {
// A GUI process has no console to print the fault to.
void __verbose_terminate_handler() { abort(); }
}  // namespace __gnu_cxx

// Allocation without bad_alloc: the library's versions throw it.
namespace {
void* Allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) EndOutOfMemory();
  return p;
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
