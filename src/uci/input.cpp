// Non-blocking test for waiting input (Windows and Linux forms) and the poll that serves it.
#include "uci/input.h"

#include "search/thread.h"
#include "uci/command.h"

#ifdef _WIN32
#include <windows.h>

static bool probe_initialised = false;
static HANDLE probe_handle;
static bool probe_is_pipe;

bool stdin_has_input() {
    if (!probe_initialised) {
        probe_initialised = true;
        probe_handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        probe_is_pipe = !GetConsoleMode(probe_handle, &mode);
        if (!probe_is_pipe) {
            // Window and mouse events are not commands.
            SetConsoleMode(probe_handle,
                           mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
            FlushConsoleInputBuffer(probe_handle);
        }
    }
    if (probe_is_pipe) {
        DWORD available = 0;
        if (!PeekNamedPipe(probe_handle, nullptr, 0, nullptr, &available, nullptr)) return true;
        return available > 0;
    }
    // The count is used without checking the call; it starts at 0 so that a failure reads as none.
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(probe_handle, &events);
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

void poll_input() {
    if (search_stop_requested()) return;
    while (stdin_has_input()) {
        command_step();
        if (search_stop_requested()) return;
    }
}
