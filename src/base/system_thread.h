// System threads with an explicit stack: every thread that searches gets the same stack, whatever
// the process's stack limit, because the search recurses deeply (about 7 KB a ply, up to 255 plies
// and the quiescence search below them).
#pragma once

#include <cstddef>

constexpr size_t THREAD_STACK_BYTES = size_t{8} << 20;

// Starts body(argument) on a new detached thread with a stack of THREAD_STACK_BYTES; false when the
// system refuses the thread.
bool thread_start_detached(void (*body)(void *), void *argument);

// Runs body(argument) on a new thread with a stack of THREAD_STACK_BYTES and waits for it; runs it
// on the calling thread when the system refuses the thread.
void thread_run_joined(void (*body)(void *), void *argument);
