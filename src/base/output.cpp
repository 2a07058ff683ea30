// Output to the controller and the fatal-error exit.
#include "base/output.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

static emit_line_sink line_sink = nullptr;

void emit_line_redirect(emit_line_sink sink) {
    line_sink = sink;
}

void emit_line(const char *format, ...) {
    char line[OUTPUT_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (line_sink != nullptr) {
        line_sink(line);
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

namespace {
void (*end_hooks[8])() = {};
int end_hook_count = 0;
} // namespace

void process_on_end(void (*hook)()) {
    assert(end_hook_count < 8); // a ninth hook would never run
    if (end_hook_count < 8) end_hooks[end_hook_count++] = hook;
}

void process_end(int status) {
    for (int i = 0; i < end_hook_count; i++) end_hooks[i]();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
