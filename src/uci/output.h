// Output to the controller and the fatal-error exit: every protocol line goes through
// emit_line, every unrecoverable condition through fatal_error.
#pragma once

constexpr int OUTPUT_LINE_SIZE = 4096;

// Formats one line (at most 4095 characters) and writes it with a line feed to standard output.
void emit_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted message to standard error and ends the process with status 1.
[[noreturn]] void fatal_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with the given status without running static destructors: extra search
// threads may still be running, and tearing down objects they use would race with them.
[[noreturn]] void process_end(int status);
