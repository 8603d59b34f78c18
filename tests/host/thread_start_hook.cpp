// The wrapper behind thread_start_hook.h.
#include "thread_start_hook.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {
// Puts a switch in front of thread creation: while it is set, the wrapper answers EAGAIN and
// starts nothing; otherwise the call passes on unchanged. Being atomic, it may be flipped while
// other threads run.
std::atomic<bool> failing{false};
}  // namespace

void failThreadStarts(bool fail) { failing.store(fail); }

extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                                     void* argument);

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                                     void* argument) {
  if (failing.load()) return EAGAIN;
  return __real_pthread_create(thread, attributes, start, argument);
}
