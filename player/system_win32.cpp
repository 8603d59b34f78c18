// The player's operating-system services on Windows: the module is IN_OMBRIX.dll loaded with
// LoadLibraryA, its window is a message-only window whose queue the player reads, titles are
// converted from the system's ANSI code page, and workers are started with CreateProcessA, each
// in a job that ends them when the player ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host_interface.h"
#include "player/system.h"

namespace player {

namespace {

// Backs the player's portable calls with Win32 ones and hands failures back as a bool, a code or
// an error text. A loaded module is held in a LoadedModule until unloadModuleLibrary releases it,
// and a host window lives from openHostWindow to closeHostWindow. Workers share one list of
// process handles: startWorkerProcess adds to it, stopWorkerProcess looks a process up in it, and
// waitForWorkerProcess closes a handle and takes it out. The list has no lock, so these three
// calls belong on one thread. Temporary files carry their owner's process id, which
// removeDeadPlayersFiles checks before it deletes.
std::string canonicalPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  // When the buffer is too small the call returns the size it needs instead of filling it, so a
  // length of MAX_PATH or more also falls back to the path as given.
  if (length == 0 || length >= MAX_PATH) return path;
  return full;
}

constexpr UINT kEndOfFileMessage = WM_USER + 2;

// One argument of a command line, quoted as the C runtime's parser reads it back.
std::string quotedArgument(const std::string& argument) {
  // An empty argument still needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character is known, because the parser treats them
    // specially only before a quote. There each is doubled and one more escapes the quote, so one
    // backslash and a quote become three backslashes and a quote. Before other characters they are
    // copied unchanged.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// Open handles of the workers that waitForWorkerProcess has not yet reported. An open handle keeps
// the system from reusing the process id, so until then an id names the same worker.
std::vector<HANDLE> workers;

constexpr int kMostTemporaryNames = 1000;
constexpr DWORD kWaitSliceMs = 10;
// The exit code of a worker the player stopped: what a console process ended by Ctrl-C gives.
constexpr DWORD kStoppedExitCode = 0xC000013A;

// The job every worker is put in: it is closed when the player ends, however it ends, and the
// workers still in it end with it. Null when the system gives none; the workers then run free.
HANDLE workersJob() {
  // Made once, on the first call. The handle must stay open while the player runs, since closing
  // it would end the workers in the job.
  static HANDLE job = [] {
    // Null attributes make this handle non-inheritable. Workers inherit handles, and a copy in one
    // of them would keep the job open after the player has ended.
    HANDLE made = CreateJobObjectA(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(made);
      return HANDLE(nullptr);
    }
    return made;
  }();
  return job;
}

// Why a worker with this exit code did not exit by itself: stopped by the player, or ended by
// an exception (the codes from 0xC0000000 on); empty when it exited.
std::string endCause(DWORD code) {
  // This test must come before the range test: kStoppedExitCode is itself above 0xC0000000 and
  // would be reported as a crash.
  if (code == kStoppedExitCode) return "was stopped";
  if (code < 0xC0000000ul) return "";
  char text[48];
  std::snprintf(text, sizeof text, "crashed (exception 0x%08lX)", static_cast<unsigned long>(code));
  return text;
}

// Whether the process with this id still runs; a process the player may not look at counts as
// running.
bool processRunning(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // An ended process can still be opened while somebody holds a handle to it, so opening it proves
  // nothing. The handle is signalled once the process has ended, and the zero timeout makes this a
  // test, not a wait.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace

struct HostWindow {
  // Null when the window could not be created. closeHostWindow and takeEndOfFileMessages check for
  // that; hostWindowHandle passes the null on.
  HWND window;
};

HostWindow* openHostWindow() {
  HostWindow* window = new HostWindow;
  window->window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   nullptr, nullptr);
  return window;
}

void closeHostWindow(HostWindow* window) {
  if (window->window != nullptr) DestroyWindow(window->window);
  delete window;
}

void* hostWindowHandle(HostWindow* window) { return window->window; }

// Counts the queued end-of-file messages and removes them, without waiting for more. It must run
// on the thread that called openHostWindow, because a thread can peek only at messages of its own
// windows. The filter's two equal bounds leave other posted messages in the queue.
int takeEndOfFileMessages(HostWindow* window) {
  int messages = 0;
  MSG message;
  while (window->window != nullptr && PeekMessageA(&message, window->window, kEndOfFileMessage,
                                                   kEndOfFileMessage, PM_REMOVE)) {
    ++messages;
  }
  return messages;
}

// Fills module only when the library, its export and the record are all there; on failure module
// is untouched and the library has been freed again.
bool loadModuleLibrary(const std::string& path, LoadedModule& module, std::string& error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    error = "cannot load the library (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  using Export = host::In_Module*(__cdecl*)();
  auto entry = reinterpret_cast<Export>(
      reinterpret_cast<void*>(GetProcAddress(library, "winampGetInModule2")));
  if (entry == nullptr) {
    FreeLibrary(library);
    error = "the library has no winampGetInModule2 export";
    return false;
  }
  host::In_Module* record = entry();
  if (record == nullptr) {
    FreeLibrary(library);
    error = "winampGetInModule2 returned no record";
    return false;
  }
  char loadedPath[MAX_PATH];
  // Asks for the path the library was really loaded from, since LoadLibraryA searches several
  // folders for a bare name. The given path is used only if this fails or the result does not fit.
  DWORD length = GetModuleFileNameA(library, loadedPath, MAX_PATH);
  module.library = library;
  module.record = record;
  module.path = canonicalPath(length > 0 && length < MAX_PATH ? std::string(loadedPath) : path);
  return true;
}

void unloadModuleLibrary(LoadedModule& module) {
  if (module.library != nullptr) FreeLibrary(static_cast<HMODULE>(module.library));
  // The reset drops the handle and the record pointer, which must not be used once the library has
  // been freed.
  module = LoadedModule{};
}

const char* moduleFileName() { return "IN_OMBRIX.dll"; }

std::string programFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".\\";
  return folderOf(path);
}

bool isPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

bool isAbsolutePath(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() >= 2 && path[1] == ':');
}

// The player opens files through the ANSI calls: a name they cannot spell is left as it is,
// to be reported as a file that cannot be opened.
std::string pathFromUtf8(const std::string& path) {
  if (path.empty()) return path;
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (wideLength <= 0) return path;
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                      wideLength);
  BOOL lossy = FALSE;
  // Called with no output buffer, this only measures the result and sets lossy if a character has
  // no ANSI equivalent. The lengths are passed explicitly, so no terminating zero is counted or
  // written.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                         &lossy);
  if (length <= 0 || lossy) return path;
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
  return out;
}

PathKind pathKind(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::directory;
  return PathKind::file;
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// ms must not be negative: -1 would become 0xFFFFFFFF, which Sleep takes as forever.
void sleepMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

long long monotonicMicroseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder are scaled separately, because multiplying the full counter by
  // 1000000 could overflow. With a frequency of 10000000 and a counter of 25000005 this gives
  // 2000000 + 500000; the half microsecond is cut off.
  return static_cast<long long>(now.QuadPart / frequency.QuadPart * 1000000 +
                                now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

bool replaceFile(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool moveFileWithoutReplacing(const std::string& from, const std::string& to, bool& existed) {
  existed = false;
  // Without the replace flag the move fails when the target exists, so the check and the move are
  // one step and no other program can slip a file in between.
  if (MoveFileExA(from.c_str(), to.c_str(), 0) != 0) return true;
  const DWORD reason = GetLastError();
  existed = reason == ERROR_ALREADY_EXISTS || reason == ERROR_FILE_EXISTS;
  return false;
}

std::string temporaryFolder() {
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends the folder with a backslash, so callers append a file name directly. An
  // empty string means failure.
  return length > 0 && length < MAX_PATH ? std::string(folder) : std::string();
}

std::string createTemporaryFile(const char* purpose, std::string& error) {
  const std::string folder = temporaryFolder();
  if (folder.empty()) {
    error = "cannot find the temporary folder (error " + std::to_string(GetLastError()) + ")";
    return "";
  }
  static unsigned long serial = GetTickCount();
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    char unique[16];
    // Multiplying by an odd number modulo 2^24 maps different serials to different values, so the
    // attempts of one call do not repeat a name. The result is six hex digits, the length
    // temporaryFileOwner expects at the end of a name.
    std::snprintf(unique, sizeof unique, "%06lx", (serial++ * 2654435761ul) & 0xFFFFFFul);
    const std::string path =
        folder + temporaryFileName(purpose, static_cast<long long>(GetCurrentProcessId()), unique);
    // CREATE_NEW fails if the file exists, so two players cannot both take the same name. The
    // empty file left behind reserves it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    // Only a name already taken is worth another try; other errors, such as a folder that cannot
    // be written, would come back for the next name too.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  error = "cannot create a temporary file (error " + std::to_string(GetLastError()) + ")";
  return "";
}

void removeDeadPlayersFiles() {
  const std::string folder = temporaryFolder();
  WIN32_FIND_DATAA found;
  HANDLE search = folder.empty() ? INVALID_HANDLE_VALUE
                                 : FindFirstFileA((folder + "ombrix-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const long long owner = temporaryFileOwner(found.cFileName);
    // An owner of 0 means the name does not have the player's pattern. The upper bound keeps the
    // cast to DWORD from cutting a larger number down to some other process's id.
    if (owner > 0 && owner <= 0xFFFFFFFFll && !processRunning(DWORD(owner)) &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileA((folder + found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

// Workers started later see the change, because startWorkerProcess passes no environment block and
// they inherit this one.
void setEnvironmentVariable(const std::string& name, const std::string& value) {
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

// Starts the player's own program again with args and returns its process id, or 0 with error set.
// errorLog must already exist, since TRUNCATE_EXISTING does not create it.
long long startWorkerProcess(const std::vector<std::string>& args, const std::string& errorLog,
                             std::string& error) {
  char program[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    error = "cannot find the program's own file";
    return 0;
  }
  std::string commandLine = quotedArgument(program);
  for (const std::string& argument : args) commandLine += " " + quotedArgument(argument);
  // The TRUE makes the log handle inheritable; without it the worker could not use the handle as
  // its standard error.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE log = CreateFileA(errorLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                           TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    error = "cannot open " + errorLog + " (error " + std::to_string(GetLastError()) + ")";
    return 0;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = log;
  PROCESS_INFORMATION process = {};
  // Started suspended, so that it is in the job before it runs.
  const BOOL started = CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  // The worker has its own inherited copy by now, so the player's is closed whether or not the
  // start succeeded.
  CloseHandle(log);
  if (!started) {
    error = "cannot start a worker (error " + std::to_string(GetLastError()) + ")";
    return 0;
  }
  HANDLE job = workersJob();
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  workers.push_back(process.hProcess);
  return static_cast<long long>(process.dwProcessId);
}

// Returns 1 with end filled when a worker has ended, 0 when time ran out or giveUp asked to stop,
// and -1 when there are no workers or the wait failed. The system call takes at most 64 handles
// and fails with more.
int waitForWorkerProcess(int timeoutMs, bool (*giveUp)(), WorkerEnd& end) {
  if (workers.empty()) return -1;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  DWORD which = WAIT_TIMEOUT;
  for (;;) {
    // Waiting in short slices lets giveUp be asked about every 10 ms. Even a timeout of 0 waits
    // for one slice.
    which = WaitForMultipleObjects(static_cast<DWORD>(workers.size()), workers.data(), FALSE,
                                   kWaitSliceMs);
    if (which != WAIT_TIMEOUT || GetTickCount64() >= deadline || giveUp()) break;
  }
  if (which == WAIT_TIMEOUT) return 0;
  if (which >= WAIT_OBJECT_0 + workers.size()) return -1;
  HANDLE process = workers[which - WAIT_OBJECT_0];
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  end.id = static_cast<long long>(GetProcessId(process));
  end.status = static_cast<int>(code);
  end.cause = endCause(code);
  // A stopped or crashed worker reports status 1, and the cause carries the detail; the raw code
  // would be negative as an int.
  if (!end.cause.empty()) end.status = 1;
  CloseHandle(process);
  workers.erase(workers.begin() + (which - WAIT_OBJECT_0));
  return 1;
}

// Only ends the process. Its handle stays in the list, so waitForWorkerProcess still reports it,
// with the cause "was stopped".
void stopWorkerProcess(long long id) {
  for (HANDLE process : workers) {
    if (static_cast<long long>(GetProcessId(process)) == id)
      TerminateProcess(process, kStoppedExitCode);
  }
}

std::string ansiToUtf8(const std::string& text) {
  if (text.empty()) return text;
  int wideLength =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wideLength <= 0) return text;
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      wideLength);
  // No check for lost characters is needed here as in pathFromUtf8, because UTF-8 can spell what
  // an ANSI code page holds. In code page 1252 the byte E9 becomes C3 A9.
  int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
  return out;
}

void prepareConsoleForUtf8() { SetConsoleOutputCP(CP_UTF8); }

void holdClosedStandardOutput() {}

}  // namespace player
