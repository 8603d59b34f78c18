// The stress program's system services on Linux: pthreads, dlopen, /proc and the heap figures of
// glibc, or of the sanitizer's allocator when the program runs under one. A thread's end is seen
// through a thread-specific value, whose destructor the C library runs after the thread's own
// code has returned, as the thread leaves.
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "stress_system.h"

// Present only when a sanitizer runtime is linked in; its allocator then serves every malloc.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// Allocated by startThread and freed by joinThread; the running thread reads it in between.
struct StressThread {
  pthread_t thread;
  void (*body)(void*);
  void* argument;
};

// Adapts the plain body to the signature pthreads expects. It reads only body and argument, never
// the thread field, which pthread_create may still be filling in when this starts.
static void* runThreadBody(void* raw) {
  StressThread* thread = static_cast<StressThread*>(raw);
  thread->body(thread->argument);
  return nullptr;
}

// Returns null when the thread cannot be created, and then nothing is left to join.
StressThread* startThread(void (*body)(void* argument), void* argument) {
  StressThread* thread = new StressThread{pthread_t(), body, argument};
  if (pthread_create(&thread->thread, nullptr, runThreadBody, thread) != 0) {
    delete thread;
    return nullptr;
  }
  return thread;
}

// Call once for each started thread. The join must precede the delete, since the thread reads its
// body and argument from this object.
void joinThread(StressThread* thread) {
  pthread_join(thread->thread, nullptr);
  delete thread;
}

struct StressLock {
  pthread_mutex_t mutex;
};

StressLock* createLock() {
  StressLock* lock = new StressLock;
  pthread_mutex_init(&lock->mutex, nullptr);
  return lock;
}

// No thread may hold or be waiting for the lock at this point.
void destroyLock(StressLock* lock) {
  pthread_mutex_destroy(&lock->mutex);
  delete lock;
}

void takeLock(StressLock* lock) { pthread_mutex_lock(&lock->mutex); }
void releaseLock(StressLock* lock) { pthread_mutex_unlock(&lock->mutex); }

// The monotonic clock is unaffected by changes to the wall time, so only differences between two
// readings mean anything. 12 s and 345,678,901 ns give 12345.
int64_t nowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMs(int ms) {
  // The nanosecond part has to stay below one second, hence the split: 1500 ms becomes 1 s and
  // 500,000,000 ns.
  timespec pause{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

struct LoadedModule {
  void* handle;
};

LoadedModule* loadModuleFile(const char* path, std::string* error) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps the
  // module's symbols from being used to resolve libraries loaded afterwards.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = dlerror();
    return nullptr;
  }
  return new LoadedModule{handle};
}

void* moduleSymbol(LoadedModule* module, const char* name) { return dlsym(module->handle, name); }

HINSTANCE moduleInstance(LoadedModule* module) { return module->handle; }

// Pointers obtained through moduleSymbol must not be used after this.
void unloadModuleFile(LoadedModule* module) {
  dlclose(module->handle);
  delete module;
}

// Counts the entries of /proc/self/task, one per thread, skipping "." and "..". Gives -1 when the
// folder cannot be opened.
int processThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

size_t heapBytesInUse() {
  // The weak symbol's address is null when no sanitizer runtime is linked, so the test must come
  // before the call.
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  struct mallinfo2 figures = mallinfo2();
  // Large blocks are mapped separately and appear only in hblkhd, so both figures are needed.
  return figures.uordblks + figures.hblkhd;
}

size_t peakMemoryBytes() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this figure in kilobytes: 20480 becomes 20,971,520 bytes.
  return size_t(usage.ru_maxrss) * 1024;
}

const char* deviceName() { return "/dev/zero"; }

std::string makeScratchFolder() {
  // mkdtemp writes the chosen name over the six X, so this has to be a writable array.
  char pattern[] = "/tmp/ombrix-stress-XXXXXX";
  if (!mkdtemp(pattern)) return std::string();
  return std::string(pattern) + "/";
}

// Removes the entries directly inside the folder, whose name must end in a separator. It does not
// descend: a subfolder would stay and make the final rmdir fail.
void removeScratchFolder(const std::string& folder) {
  if (DIR* files = opendir(folder.c_str())) {
    while (dirent* entry = readdir(files)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((folder + name).c_str());
    }
    closedir(files);
  }
  rmdir(folder.c_str());
}

uint64_t currentThreadId() { return uint64_t(syscall(SYS_gettid)); }

// Held by the watching thread and by the watched one until it ends.
struct ThreadWatch {
  std::atomic<bool> ended{false};
  // Starts at two, one share for the caller who receives the watch and one for the watched thread.
  std::atomic<int> holders{2};
};

namespace {

pthread_key_t watchKey;
pthread_once_t watchKeyOnce = PTHREAD_ONCE_INIT;

void letGo(ThreadWatch* watch) {
  // fetch_sub returns the count before the subtraction, so the holder that sees 1 is the last and
  // deletes the watch, whichever side that is.
  if (watch->holders.fetch_sub(1) == 1) delete watch;
}

void threadEnds(void* value) {
  ThreadWatch* watch = static_cast<ThreadWatch*>(value);
  // The flag must be set before the share is given up, because the watch may be gone right after
  // letGo.
  watch->ended = true;
  letGo(watch);
}

void makeWatchKey() { pthread_key_create(&watchKey, threadEnds); }

}  // namespace

// Must run on the thread to be watched, since the value is stored for the caller. The slot keeps
// its value until the thread ends, so a second call on the same thread returns null, even after
// the first watch was forgotten.
ThreadWatch* watchCurrentThread() {
  pthread_once(&watchKeyOnce, makeWatchKey);
  if (pthread_getspecific(watchKey) != nullptr) return nullptr;
  ThreadWatch* watch = new ThreadWatch;
  pthread_setspecific(watchKey, watch);
  return watch;
}

bool watchedThreadEnded(ThreadWatch* watch) { return watch->ended; }

// Gives up only the caller's share, so it may be called before or after the thread ends; the
// caller must not touch the watch afterwards.
void forgetThreadWatch(ThreadWatch* watch) { letGo(watch); }
