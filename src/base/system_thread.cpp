// System threads with an explicit stack, on POSIX threads (also in the Windows build, whose
// compiler's thread support is built on them).
#include "base/system_thread.h"

#include <pthread.h>

namespace {

struct thread_task {
    void (*body)(void *);
    void *argument;
};

void *thread_entry(void *task_pointer) {
    const thread_task task = *static_cast<thread_task *>(task_pointer);
    delete static_cast<thread_task *>(task_pointer);
    task.body(task.argument);
    return nullptr;
}

// Creates the thread, joinable or detached; false when the system refuses it.
bool thread_create(void (*body)(void *), void *argument, bool detached, pthread_t *handle) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool made = pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES) == 0 &&
                pthread_attr_setdetachstate(&attributes, detached ? PTHREAD_CREATE_DETACHED
                                                                  : PTHREAD_CREATE_JOINABLE) == 0;
    if (made) {
        thread_task *task = new thread_task{body, argument};
        made = pthread_create(handle, &attributes, thread_entry, task) == 0;
        if (!made) delete task;
    }
    pthread_attr_destroy(&attributes);
    return made;
}

} // namespace

bool thread_start_detached(void (*body)(void *), void *argument) {
    pthread_t handle;
    return thread_create(body, argument, true, &handle);
}

void thread_run_joined(void (*body)(void *), void *argument) {
    pthread_t handle;
    if (!thread_create(body, argument, false, &handle)) {
        body(argument);
        return;
    }
    pthread_join(handle, nullptr);
}
