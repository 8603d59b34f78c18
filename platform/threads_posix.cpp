// Thread and event stand-ins on POSIX threads: CreateThread, thread priorities, manual-reset
// events woken by PulseEvent, waits with a time-out, CloseHandle, Sleep and InterlockedExchange;
// what the module calls, and no more.
//
// Every handle is a reference-counted kernel object: the handle itself holds one reference and a
// running thread holds one on its own object, so a thread may close its own handle, and a handle
// closed while another thread still waits on it stays valid until that wait is over. Waiters are
// woken while the object's lock is held, so no call touches an object after letting it go.
//
// The module holds no thread-local storage (a library loaded with dlopen that has some makes
// the system and the thread sanitizer's runtime set it up for every thread, which that runtime
// does not always survive): GetCurrentThread's pseudo-handle is resolved by looking the calling
// system thread up among the running threads this folder made.
//
// A wait on a thread returns only once the system thread has gone: the first waiter to see it
// finish joins it, so that when the wait returns no instruction of this library runs on that
// thread any more and the library may be unloaded. A thread nobody waits for is detached when
// its object goes.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/win32.h"

namespace {

struct KernelObject {
  enum Kind { thread, event } kind;
  std::atomic<int> references{1};
  std::mutex mutex;
  std::condition_variable changed;
  explicit KernelObject(Kind k) : kind(k) {}
  virtual ~KernelObject() = default;
};

struct ThreadObject : KernelObject {
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  pthread_t system{};
  bool finished = false;      // guarded by mutex: the start routine has returned
  bool joinClaimed = false;   // guarded by mutex: a waiter joins it, or nobody may
  bool joined = false;        // guarded by mutex: the system thread has gone
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
  ThreadObject* nextRunning = nullptr;  // guarded by runningLock
  ThreadObject() : KernelObject(thread) {}
  ~ThreadObject() override {
    if (!joinClaimed) pthread_detach(system);
  }
};

struct EventObject : KernelObject {
  bool signalled = false;  // guarded by mutex
  uint64_t pulses = 0;     // guarded by mutex; a waiter that sees it change was pulsed
  EventObject() : KernelObject(event) {}
};

void retain(KernelObject* object) { object->references.fetch_add(1, std::memory_order_relaxed); }

void release(KernelObject* object) {
  if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

// The threads whose start routine runs now, linked through nextRunning.
std::mutex runningLock;
ThreadObject* firstRunning = nullptr;

void addRunning(ThreadObject* thread) {
  std::lock_guard<std::mutex> lock(runningLock);
  thread->nextRunning = firstRunning;
  firstRunning = thread;
}

void removeRunning(ThreadObject* thread) {
  std::lock_guard<std::mutex> lock(runningLock);
  for (ThreadObject** link = &firstRunning; *link != nullptr; link = &(*link)->nextRunning) {
    if (*link == thread) {
      *link = thread->nextRunning;
      return;
    }
  }
}

// The object of the thread running now; null on threads this folder did not create.
ThreadObject* currentThreadObject() {
  const pthread_t self = pthread_self();
  std::lock_guard<std::mutex> lock(runningLock);
  for (ThreadObject* thread = firstRunning; thread != nullptr; thread = thread->nextRunning) {
    if (pthread_equal(thread->system, self)) return thread;
  }
  return nullptr;
}

// GetCurrentThread's pseudo-handle: a value that is never a real object's address.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(~uintptr_t(1));

void* runThread(void* argument) {
  ThreadObject* self = static_cast<ThreadObject*>(argument);
  {
    // CreateThread holds the lock until `system` is in place.
    std::lock_guard<std::mutex> lock(self->mutex);
  }
  addRunning(self);
  self->start(self->parameter);
  removeRunning(self);
  {
    std::lock_guard<std::mutex> lock(self->mutex);
    self->finished = true;
    self->changed.notify_all();
  }
  release(self);
  return nullptr;
}

ThreadObject* threadOf(HANDLE handle) {
  if (handle == kCurrentThreadPseudoHandle) return currentThreadObject();
  KernelObject* object = static_cast<KernelObject*>(handle);
  return object != nullptr && object->kind == KernelObject::thread
             ? static_cast<ThreadObject*>(object)
             : nullptr;
}

EventObject* eventOf(HANDLE handle) {
  KernelObject* object = static_cast<KernelObject*>(handle);
  return object != nullptr && object->kind == KernelObject::event
             ? static_cast<EventObject*>(object)
             : nullptr;
}

// Waits on `object` until `done` holds or the time is up; true when `done` held.
template <typename Done>
bool waitUntil(KernelObject* object, DWORD milliseconds, Done done) {
  std::unique_lock<std::mutex> lock(object->mutex);
  if (milliseconds == INFINITE) {
    object->changed.wait(lock, done);
    return true;
  }
  return object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
}

// Called once the start routine has returned: the first caller joins the system thread, which
// is then only leaving; later callers wait until that join is done.
void joinEndedThread(ThreadObject* thread) {
  bool joinHere;
  {
    std::lock_guard<std::mutex> lock(thread->mutex);
    joinHere = !thread->joinClaimed;
    thread->joinClaimed = true;
  }
  if (joinHere) {
    pthread_join(thread->system, nullptr);
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->joined = true;
    thread->changed.notify_all();
    return;
  }
  waitUntil(thread, INFINITE, [thread] { return thread->joined; });
}

}  // namespace

// Only threads that start at once exist here, the kind the module makes; any creation flag
// fails rather than handing out a thread that behaves differently.
HANDLE CreateThread(LPVOID, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    DWORD* threadId) {
  if (start == nullptr || flags != 0) return nullptr;
  ThreadObject* object = new ThreadObject;
  object->start = start;
  object->parameter = parameter;
  retain(object);  // the running thread's own reference
  // The new thread takes this lock before it runs, so `system` is in place before it can go.
  bool created;
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    created = pthread_create(&object->system, nullptr, runThread, object) == 0;
  }
  if (!created) {
    object->joinClaimed = true;  // there is no system thread to join or detach
    release(object);
    release(object);
    return nullptr;
  }
  static std::atomic<DWORD> nextThreadId{1};
  if (threadId != nullptr) *threadId = nextThreadId.fetch_add(1, std::memory_order_relaxed);
  return object;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

// The priority is kept with the thread and can be read back; the system scheduler is left as it
// is, since raising a thread's priority needs privileges an ordinary process lacks.
BOOL SetThreadPriority(HANDLE handle, int priority) {
  ThreadObject* object = threadOf(handle);
  if (object == nullptr) return 0;
  object->priority.store(priority, std::memory_order_relaxed);
  return 1;
}

int GetThreadPriority(HANDLE handle) {
  ThreadObject* object = threadOf(handle);
  return object != nullptr ? object->priority.load(std::memory_order_relaxed)
                           : THREAD_PRIORITY_NORMAL;
}

// Only manual-reset events exist here, the kind the module uses; asking for an auto-reset event
// fails rather than handing out one that behaves differently.
HANDLE CreateEventA(LPVOID, BOOL manualReset, BOOL initialState, const char* name) {
  if (!manualReset || name != nullptr) return nullptr;
  EventObject* object = new EventObject;
  object->signalled = initialState != 0;
  return object;
}

BOOL PulseEvent(HANDLE handle) {
  EventObject* object = eventOf(handle);
  if (object == nullptr) return 0;
  std::lock_guard<std::mutex> lock(object->mutex);
  ++object->pulses;
  object->signalled = false;
  object->changed.notify_all();
  return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (EventObject* event = eventOf(handle)) {
    retain(event);
    uint64_t pulsesBefore;
    {
      std::lock_guard<std::mutex> lock(event->mutex);
      pulsesBefore = event->pulses;
    }
    bool woken = waitUntil(event, milliseconds, [event, pulsesBefore] {
      return event->signalled || event->pulses != pulsesBefore;
    });
    release(event);
    return woken ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  ThreadObject* thread = threadOf(handle);
  if (thread == nullptr || handle == kCurrentThreadPseudoHandle) return WAIT_FAILED;
  retain(thread);
  bool ended = waitUntil(thread, milliseconds, [thread] { return thread->finished; });
  if (ended) joinEndedThread(thread);
  release(thread);
  return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == nullptr || handle == kCurrentThreadPseudoHandle) return 0;
  release(static_cast<KernelObject*>(handle));
  return 1;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec rest{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
