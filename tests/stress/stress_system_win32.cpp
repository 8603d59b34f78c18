// The stress program's system services on Windows (and under Wine): Win32 threads, critical
// sections, LoadLibraryA, a tool-help snapshot for the thread count and the C runtime's heap walk.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <psapi.h>
#include <sys/stat.h>
#include <tlhelp32.h>

#include <cstring>

#include "mingw_mkstemps.h"
#include "stress_system.h"

// Owned by the caller from startThread until joinThread frees it.
struct StressThread {
  HANDLE handle;
  void (*body)(void*);
  void* argument;
};

static DWORD WINAPI runThreadBody(LPVOID raw) {
  StressThread* thread = static_cast<StressThread*>(raw);
  thread->body(thread->argument);
  return 0;
}

// The new thread may run before the handle is stored. That is harmless because runThreadBody reads
// only body and argument, both set before CreateThread.
StressThread* startThread(void (*body)(void* argument), void* argument) {
  StressThread* thread = new StressThread{nullptr, body, argument};
  thread->handle = CreateThread(nullptr, 0, runThreadBody, thread, 0, nullptr);
  if (!thread->handle) {
    delete thread;
    return nullptr;
  }
  return thread;
}

// Waits first, as the thread uses the object, then closes the handle and frees the memory. Call it
// once for each started thread.
void joinThread(StressThread* thread) {
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  delete thread;
}

struct StressLock {
  CRITICAL_SECTION section;
};

StressLock* createLock() {
  StressLock* lock = new StressLock;
  InitializeCriticalSection(&lock->section);
  return lock;
}

// No thread may be inside or waiting for the section.
void destroyLock(StressLock* lock) {
  DeleteCriticalSection(&lock->section);
  delete lock;
}

// A critical section lets its owner enter again, but the header promises no such thing, so callers
// must not depend on it.
void takeLock(StressLock* lock) { EnterCriticalSection(&lock->section); }
void releaseLock(StressLock* lock) { LeaveCriticalSection(&lock->section); }

// The 64-bit count does not wrap after 49.7 days as the 32-bit one does. It advances in steps of
// several milliseconds, so short intervals are coarse.
int64_t nowMs() { return int64_t(GetTickCount64()); }
// ms must not be negative: -1 would convert to INFINITE.
void sleepMs(int ms) { Sleep(DWORD(ms)); }

struct LoadedModule {
  HMODULE handle;
};

LoadedModule* loadModuleFile(const char* path, std::string* error) {
  HMODULE handle = LoadLibraryA(path);
  if (!handle) {
    *error = "LoadLibraryA failed with error " + std::to_string(GetLastError());
    return nullptr;
  }
  return new LoadedModule{handle};
}

void* moduleSymbol(LoadedModule* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module->handle, name));
}

HINSTANCE moduleInstance(LoadedModule* module) { return module->handle; }

// Pointers obtained through moduleSymbol must not be used after this.
void unloadModuleFile(LoadedModule* module) {
  FreeLibrary(module->handle);
  delete module;
}

int processThreadCount() {
  // A thread snapshot covers the whole system whatever process id is passed, so the loop has to
  // filter by owner.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  DWORD self = GetCurrentProcessId();
  int count = 0;
  THREADENTRY32 entry;
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

size_t heapBytesInUse() {
  size_t used = 0;
  _HEAPINFO entry;
  // A null entry pointer starts the walk at the first heap block.
  entry._pentry = nullptr;
  // The walk stops at the end of the heap and equally at any error status, so the sum covers the
  // blocks visited until then. Free blocks are passed over.
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}

// Named after the process and a counter: a process id may come again while a folder left by an
// earlier run that was stopped short still stands.
size_t peakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  // Already in bytes, so it needs no scaling.
  return counters.PeakWorkingSetSize;
}

const char* deviceName() { return "NUL"; }

std::string makeScratchFolder() {
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(MAX_PATH, temp);
  // On success the length excludes the terminator; a buffer that is too small gives the needed
  // size instead, and temp is then not usable.
  if (length == 0 || length >= MAX_PATH) return std::string();
  // Creation fails when the folder already exists, so the next number is tried. The limit ends the
  // loop when the temporary folder cannot be written at all.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string folder = std::string(temp) + "ombrix-stress-" + std::to_string(GetCurrentProcessId()) +
                         "-" + std::to_string(attempt);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
  }
  return std::string();
}

// Files are removed through the wide \\?\ form of their full path, which has no length limit:
// the stress program writes one name longer than MAX_PATH where the system lets it.
void removeScratchFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  // The pattern is formed by appending "*", so folder must end in a separator.
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skips subfolders as well as the "." and ".." entries.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::string path = "\\\\?\\" + folder + found.cFileName;
        // One wide character per byte is enough, and the extra one holds the terminator, which a
        // length of -1 makes the conversion include.
        std::wstring wide(path.size() + 1, L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], int(wide.size())) > 0) {
          DeleteFileW(wide.c_str());
        }
      }
    } while (FindNextFileA(search, &found));
    // The search has to be closed before the folder is removed, since it keeps the folder open.
    FindClose(search);
  }
  RemoveDirectoryA(folder.substr(0, folder.size() - 1).c_str());
}

uint64_t currentThreadId() { return GetCurrentThreadId(); }

// Replaces the six X before the suffix with letters until a new file can be created.
int mkstemps(char* pattern, int suffixLength) {
  size_t length = std::strlen(pattern);
  if (length < size_t(suffixLength) + 6) return -1;
  // Points at the first X. For "ombrix-XXXXXX.s98" with a suffix of 4 the length is 17, and 17 - 4
  // - 6 gives index 7. The check above keeps this from going before the start.
  char* letters = pattern + length - suffixLength - 6;
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    unsigned value = GetTickCount() * 2654435761u + attempt * 40503u + GetCurrentProcessId();
    // Writes six base-26 digits, lowest first: 27 becomes "bbaaaa".
    for (int i = 0; i < 6; ++i, value /= 26) letters[i] = char('a' + value % 26);
    // _O_EXCL makes an existing name fail, so the descriptor returned belongs to a newly created
    // file; _O_BINARY prevents newline translation.
    int fd = _open(pattern, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return fd;
  }
  return -1;
}

struct ThreadWatch {
  HANDLE thread;
};

ThreadWatch* watchCurrentThread() {
  HANDLE thread = nullptr;
  // GetCurrentThread gives a pseudo-handle that means whichever thread uses it. Duplicating it
  // yields a real handle to this thread that another thread can wait on; SYNCHRONIZE is the only
  // right waiting needs.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                       SYNCHRONIZE, FALSE, 0)) {
    return nullptr;
  }
  return new ThreadWatch{thread};
}

bool watchedThreadEnded(ThreadWatch* watch) {
  // A zero timeout polls without blocking; a thread's handle becomes signaled when the thread
  // terminates.
  return WaitForSingleObject(watch->thread, 0) == WAIT_OBJECT_0;
}

// Closing the handle does not affect the thread, so this may come before or after its end.
void forgetThreadWatch(ThreadWatch* watch) {
  CloseHandle(watch->thread);
  delete watch;
}
