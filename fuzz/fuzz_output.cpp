// The output module of the fuzz programs: lines for the controller are formatted and dropped, and
// the process exit (a fatal error, quit, the end of input) becomes a fuzz_exit exception that the
// harness catches, so that one input's fatal end does not end the fuzzing.
#include <cstdarg>
#include <cstdio>

#include "fuzz_support.h"
#include "base/output.h"

// Nothing is written anyway, so a sink changes nothing.
void emit_line_redirect(emit_line_sink) {}

void emit_line(const char *format, ...) {
    char line[OUTPUT_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
}

void fatal_error(const char *format, ...) {
    char message[OUTPUT_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    throw fuzz_exit{1, message};
}

void process_end(int status) {
    throw fuzz_exit{status, ""};
}
