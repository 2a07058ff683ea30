// System threads get the stack they ask for, whatever the process's own stack limit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/system_thread.h"
#include "support/base_support.h"

namespace {

std::atomic<size_t> seen_stack{0};

void record_stack(void *) {
    seen_stack = thread_stack_size();
}

TEST(ThreadTest, ThreadsHaveTheirOwnStack) {
#if defined(__linux__)
    seen_stack = 0;
    thread_run_joined(record_stack, nullptr);
    EXPECT_GE(seen_stack.load(), THREAD_STACK_BYTES);
    seen_stack = 0;
    ASSERT_TRUE(thread_start_detached(record_stack, nullptr));
    while (seen_stack.load() == 0) std::this_thread::yield();
    EXPECT_GE(seen_stack.load(), THREAD_STACK_BYTES);
#else
    GTEST_SKIP() << "the stack size is read on Linux only";
#endif
}

} // namespace
