// Output to the controller and the fatal-error exit: every protocol line goes through
// emit_line, every unrecoverable condition through fatal_error.
#pragma once

constexpr int OUTPUT_LINE_SIZE = 4096;

// Lets the compiler check the arguments against the format where it can. The Windows build uses
// mingw-w64's standard-conforming printf (__USE_MINGW_ANSI_STDIO), so its formats are checked as
// the GNU ones; plain "printf" would check them against the system runtime's older rules.
#if defined(__MINGW32__) && defined(__USE_MINGW_ANSI_STDIO) && __USE_MINGW_ANSI_STDIO
#define VEXA_PRINTF_FORMAT(format_index, first_argument)                                                     \
    __attribute__((format(gnu_printf, format_index, first_argument)))
#elif defined(__GNUC__)
#define VEXA_PRINTF_FORMAT(format_index, first_argument)                                                     \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define VEXA_PRINTF_FORMAT(format_index, first_argument)
#endif

// Formats one line (at most 4095 characters) and writes it with a line feed to standard output.
void emit_line(const char *format, ...) VEXA_PRINTF_FORMAT(1, 2);

// Hands every line emit_line formats to sink instead of standard output; nullptr restores the
// output. For tools that drive the engine and keep its protocol lines to themselves; set it only
// while no search runs.
using emit_line_sink = void (*)(const char *line);
void emit_line_redirect(emit_line_sink sink);

// Writes the formatted message to standard error and ends the process with status 1.
[[noreturn]] void fatal_error(const char *format, ...) VEXA_PRINTF_FORMAT(1, 2);

// Adds a function that process_end calls before the process ends (at most eight: for what must not
// outlive the process, such as temporary files). Only from the command thread.
void process_on_end(void (*hook)());

// Ends the process with the given status without running static destructors: extra search
// threads may still be running, and tearing down objects they use would race with them.
[[noreturn]] void process_end(int status);
