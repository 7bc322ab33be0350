// The standard library's error paths, made small for uninstall.exe alone (the test programs keep
// the library's own). The library's versions build their exceptions from std::string and print
// an uncaught one through a name demangler: together some 150 KB of the library that the tool
// would carry for faults it never reports.
#include <bits/functexcept.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
// A container that cannot grow has run out of memory, as the tool's error exit counts it.
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
// A position outside a string or text from a null pointer is a fault of the program: it ends
// the process as an uncaught exception would.
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
}  // namespace std

namespace __gnu_cxx {
// A GUI process has no console to print the fault to.
void __verbose_terminate_handler() { abort(); }
}  // namespace __gnu_cxx
