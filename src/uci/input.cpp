// The sources of command lines (standard input, with its non-blocking test in Windows and Linux
// forms; the queue of posted lines): lines only, no commands.
#include "uci/input.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "base/util.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The posted lines, the end of their input, and a waiter's wake-up.
struct line_queue {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<std::string> lines;
    bool closed = false;
};

#ifdef _WIN32
// Whether standard input is a pipe or a console, found at the first test.
struct stdin_probe {
    bool initialised = false;
    HANDLE handle;
    bool is_pipe;
};
#endif

// The process's own inputs: its standard input's probe and the queue its host posts lines into.
// Program-wide because they are the process's: it has one standard input, and a host (the browser
// page) posts lines without knowing any engine record.
struct process_inputs {
#ifdef _WIN32
    stdin_probe probe;
#endif
    line_queue queue;
};
process_inputs inputs;

} // namespace

#ifdef _WIN32
bool stdin_has_input() {
    stdin_probe &probe = inputs.probe;
    if (!probe.initialised) {
        probe.initialised = true;
        probe.handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        probe.is_pipe = !GetConsoleMode(probe.handle, &mode);
        if (!probe.is_pipe) {
            // Window and mouse events are not commands.
            SetConsoleMode(probe.handle,
                           mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
            FlushConsoleInputBuffer(probe.handle);
        }
    }
    if (probe.is_pipe) {
        DWORD available = 0;
        if (!PeekNamedPipe(probe.handle, nullptr, 0, nullptr, &available, nullptr)) return true;
        return available > 0;
    }
    // The count is used without checking the call; it starts at 0 so that a failure reads as none.
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(probe.handle, &events);
    return events > 1;
}
#else
#include <cerrno>
#include <poll.h>

bool stdin_has_input() {
    pollfd probe{0, POLLIN, 0};
    int ready;
    do { ready = poll(&probe, 1, 0); } while (ready < 0 && errno == EINTR);
    // Readable data, a closed pipe (POLLHUP) and errors all count: the reader will see them.
    return ready != 0;
}
#endif

namespace {

bool stdin_read_line(char *line, int size) {
    return my_file_read_line(stdin, line, size);
}

bool queue_has_line() {
    const std::lock_guard<std::mutex> hold(inputs.queue.lock);
    return !inputs.queue.lines.empty() || inputs.queue.closed;
}

// A posted line longer than the buffer is read in pieces, as a long line of standard input is.
bool queue_read_line(char *line, int size) {
    std::unique_lock<std::mutex> hold(inputs.queue.lock);
    inputs.queue.posted.wait(hold, [] { return !inputs.queue.lines.empty() || inputs.queue.closed; });
    if (inputs.queue.lines.empty()) return false;
    std::string &next = inputs.queue.lines.front();
    const size_t taken = std::min(next.size(), static_cast<size_t>(size - 1));
    std::memcpy(line, next.data(), taken);
    line[taken] = '\0';
    if (taken == next.size())
        inputs.queue.lines.pop_front();
    else
        next.erase(0, taken);
    return true;
}

} // namespace

const input_source INPUT_STANDARD = {stdin_has_input, stdin_read_line};
const input_source INPUT_QUEUE = {queue_has_line, queue_read_line};

void input_queue_post(const char *text) {
    {
        const std::lock_guard<std::mutex> hold(inputs.queue.lock);
        const char *start = text;
        for (;;) {
            const char *end = std::strchr(start, '\n');
            std::string line(start, end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (end == nullptr && line.empty() && start != text) break; // the text ended in a line feed
            inputs.queue.lines.push_back(std::move(line));
            if (end == nullptr) break;
            start = end + 1;
        }
    }
    inputs.queue.posted.notify_one();
}

void input_queue_close() {
    {
        const std::lock_guard<std::mutex> hold(inputs.queue.lock);
        inputs.queue.closed = true;
    }
    inputs.queue.posted.notify_one();
}

void input_queue_reset() {
    const std::lock_guard<std::mutex> hold(inputs.queue.lock);
    inputs.queue.lines.clear();
    inputs.queue.closed = false;
}
