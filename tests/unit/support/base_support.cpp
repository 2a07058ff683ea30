// The calling thread's stack size, from POSIX threads where the system tells it.
#include "support/base_support.h"

#include <pthread.h>

size_t thread_stack_size() {
#if defined(__linux__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
#else
    return 0;
#endif
}
