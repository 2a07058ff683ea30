// Temporary fatal-error routine (weak, so the output module's definition wins) until that module is merged.
#include "board/output_stub.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

__attribute__((weak)) void fatal_error(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::exit(1);
}
