// Output to the controller and the fatal-error exit.
#include "base/output.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Where lines go and what runs before the process ends. Program-wide by nature: the process has one
// standard output and one exit, and a fatal error anywhere below the engine record must reach both.
struct output_state {
    emit_line_sink sink = nullptr;
    void (*end_hooks[8])() = {};
    int end_hook_count = 0;
};
output_state output;

} // namespace

void emit_line_redirect(emit_line_sink sink) {
    output.sink = sink;
}

void emit_line(const char *format, ...) {
    char line[OUTPUT_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (output.sink != nullptr) {
        output.sink(line);
        return;
    }
    // One formatted write per line, so that a line is never split between two writes.
    std::fprintf(stdout, "%s\n", line);
}

void fatal_error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    process_end(1);
}

void process_on_end(void (*hook)()) {
    assert(output.end_hook_count < 8); // a ninth hook would never run
    if (output.end_hook_count < 8) output.end_hooks[output.end_hook_count++] = hook;
}

void process_end(int status) {
    for (int i = 0; i < output.end_hook_count; i++) output.end_hooks[i]();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
