// Clocks (Windows and Linux forms) and the stopwatch.
#include "base/clock.h"

#include <algorithm>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

#ifdef _WIN32
double wall_seconds() {
    // Unsigned 32-bit milliseconds since the system started; wraps after about 49.7 days.
    return GetTickCount() / 1000.0;
}

double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}
#else
double wall_seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, like the Windows tick count, but without a wrap.
    long long ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return ms / 1000.0;
}

double cpu_seconds() {
    // The process clock that std::clock reads, taken directly: in the i386 build std::clock's
    // 32-bit microsecond count would wrap after about 36 minutes of processor time.
    timespec used;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    long long ms = static_cast<long long>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
    return ms / 1000.0;
}
#endif

void stopwatch_reset(stopwatch *watch) {
    *watch = stopwatch{0.0, 0.0, 0.0, 0.0, false};
}

void stopwatch_start(stopwatch *watch) {
    watch->running = true;
    watch->real_start = wall_seconds();
    watch->cpu_start = cpu_seconds();
}

double wall_clock_span(double from, double to, double period) {
    double span = to - from;
    // A tick count that wrapped during the span: without this, a search running across the
    // wrap would read no time at all and never stop on its clock. Only a span far below zero is
    // a wrap: in the i386 programs one tick read twice can differ in its last bits (the x87 unit
    // keeps one reading at a wider precision than the stored one), and taken for a wrap that
    // tiny negative span would make the search think 49 days had passed.
    if (span < -period / 2 && period > 0.0) span += period;
    return std::max(span, 0.0);
}

double stopwatch_elapsed(const stopwatch *watch) {
    double real = watch->real_total;
    if (watch->running) real += wall_clock_span(watch->real_start, wall_seconds(), WALL_CLOCK_PERIOD);
    return std::max(real, 0.0);
}

double stopwatch_cpu_load(const stopwatch *watch) {
    double real = stopwatch_elapsed(watch);
    double cpu = watch->cpu_total;
    if (watch->running) cpu += cpu_seconds() - watch->cpu_start;
    cpu = std::max(cpu, 0.0);
    if (real <= 0.0 || cpu <= 0.0) return 0.0;
    return std::min(1.0, cpu / real);
}
