// The few system services the play-control stress program needs, one source for the native
// build and the Windows cross build: threads, a lock, a clock, loading the module, and figures
// about the process (threads alive, heap bytes in use, peak memory, a scratch folder, a device).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32.h"

struct StressThread;
StressThread* startThread(void (*body)(void* argument), void* argument);
void joinThread(StressThread* thread);

// A plain mutual-exclusion lock; not recursive.
struct StressLock;
StressLock* createLock();
void destroyLock(StressLock* lock);
void takeLock(StressLock* lock);
void releaseLock(StressLock* lock);

int64_t nowMs();
void sleepMs(int ms);

// The module file opened as a library; null (with `error` filled in) when it cannot be loaded.
struct LoadedModule;
LoadedModule* loadModuleFile(const char* path, std::string* error);
void* moduleSymbol(LoadedModule* module, const char* name);
// What the host stores as the record's instance handle: the library handle itself.
HINSTANCE moduleInstance(LoadedModule* module);
void unloadModuleFile(LoadedModule* module);

// Threads the process has right now, the calling one included.
int processThreadCount();
// Heap bytes the process has allocated and not yet freed.
size_t heapBytesInUse();
// The most memory the process has held in RAM at once so far (its peak resident set).
size_t peakMemoryBytes();
// A device that a song's name may lead to: opened, it would never end or never answer.
const char* deviceName();

// A new empty folder for the run's files, with a trailing separator; empty on failure.
std::string makeScratchFolder();
void removeScratchFolder(const std::string& folder);

// The numeric identity of the calling thread.
uint64_t currentThreadId();

// Watches the calling thread: `watchedThreadEnded` is true once that thread has run its last
// instruction, as a waiter on its handle would see it. A watch ends with `forgetThreadWatch`.
struct ThreadWatch;
ThreadWatch* watchCurrentThread();
bool watchedThreadEnded(ThreadWatch* watch);
void forgetThreadWatch(ThreadWatch* watch);
