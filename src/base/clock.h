// Clocks and the stopwatch: wall time and processor time in seconds.
#pragma once

struct stopwatch {
    double real_start; // wall clock at the last start
    double cpu_start;  // processor clock at the last start
    double real_total; // wall time accumulated before the last start
    double cpu_total;  // processor time accumulated before the last start
    bool running;
};

// Millisecond wall clock in seconds; it never goes backwards except across the 32-bit tick wrap
// of the Windows form, after about 49.7 days.
double wall_seconds();

// The period after which wall_seconds wraps: 2^32 ms on Windows, none (0) elsewhere.
#ifdef _WIN32
constexpr double WALL_CLOCK_PERIOD = 4294967.296;
#else
constexpr double WALL_CLOCK_PERIOD = 0.0;
#endif

// Wall seconds from `from` to `to` on a clock that wraps after `period` seconds (0: never): a
// span across one wrap is counted in full; anything else that would be negative is 0.
double wall_clock_span(double from, double to, double period);
// Processor time of the process in seconds.
double cpu_seconds();

void stopwatch_reset(stopwatch *watch);
void stopwatch_start(stopwatch *watch);
// Wall seconds since the start plus the accumulated total; never negative.
double stopwatch_elapsed(const stopwatch *watch);
// Processor time over wall time, in 0 .. 1; 0 when either is not positive.
double stopwatch_cpu_load(const stopwatch *watch);
