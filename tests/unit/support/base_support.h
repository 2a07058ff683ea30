// What the thread tests read of the system: the stack size of the calling thread.
#pragma once

#include <cstddef>

// The stack size of the calling thread in bytes, 0 where the system does not tell.
size_t thread_stack_size();
