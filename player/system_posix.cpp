// The player's operating-system services on Linux and other POSIX systems: the module is a
// shared library opened with dlopen, its window is a record of the player's own that counts the
// messages posted to it, titles are converted from Shift-JIS (the stand-in ANSI code page of
// the native module) with iconv, and workers are forked and executed from /proc/self/exe, each
// set to be sent a termination request when the player ends.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_interface.h"
#include "player/system.h"
#include "player/text.h"

namespace player {

namespace {

// A path that realpath cannot resolve comes back as given, so this step never makes a load fail.
std::string canonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Keeps ASCII and replaces every other byte with U+FFFD, for text in no known encoding.
std::string asciiWithReplacements(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The replacement is made byte by byte, so a two-byte character such as 0x82 0xA0 gives two
    // marks.
    if (static_cast<unsigned char>(c) < 0x80)
      out += c;
    else
      out += "\xEF\xBF\xBD";
  }
  return out;
}

// Has to equal the number the module posts when a song ends; postToHostWindow drops every other
// message.
constexpr UINT kEndOfFileMessage = WM_USER + 2;

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

// The record comes first, so that the window's address is the record's.
struct HostWindow {
  NativeWindow record;
  // Atomic, so that a post from another thread and the exchange in takeEndOfFileMessages cannot
  // lose a count.
  std::atomic<int> endOfFileMessages{0};
};

namespace {
// The cast back is valid only for the address hostWindowHandle gives out. Every message is
// answered with 1, counted or not.
BOOL postToHostWindow(NativeWindow* record, UINT message, WPARAM, LPARAM) {
  HostWindow* window = reinterpret_cast<HostWindow*>(record);
  if (message == kEndOfFileMessage) window->endOfFileMessages.fetch_add(1);
  return 1;
}
}  // namespace

HostWindow* openHostWindow() {
  HostWindow* window = new HostWindow;
  window->record.post = postToHostWindow;
  return window;
}

void closeHostWindow(HostWindow* window) { delete window; }

void* hostWindowHandle(HostWindow* window) { return &window->record; }

// Reads and zeroes in one step: after three posts this gives 3 and the next call 0, and a post
// arriving meanwhile stays for that next call.
int takeEndOfFileMessages(HostWindow* window) { return window->endOfFileMessages.exchange(0); }

// The module argument is written only once all steps have succeeded; a failure after dlopen closes
// the library again. RTLD_NOW makes unresolved functions fail here instead of at their first call.
bool loadModuleLibrary(const std::string& path, LoadedModule& module, std::string& error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror's text begins with the path, which the caller prints already.
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load the library";
    // The 2 counts the colon and space: for "a.so" the first 6 characters are compared and cut. A
    // text without that prefix stays whole.
    if (error.compare(0, path.size() + 2, path + ": ") == 0) error.erase(0, path.size() + 2);
    return false;
  }
  using Export = host::In_Module* (*)();
  auto entry = reinterpret_cast<Export>(dlsym(library, "winampGetInModule2"));
  if (entry == nullptr) {
    dlclose(library);
    error = "the library has no winampGetInModule2 export";
    return false;
  }
  host::In_Module* record = entry();
  if (record == nullptr) {
    dlclose(library);
    error = "winampGetInModule2 returned no record";
    return false;
  }
  module.library = library;
  module.record = record;
  module.path = canonicalPath(path);
  return true;
}

void unloadModuleLibrary(LoadedModule& module) {
  if (module.library != nullptr) dlclose(module.library);
  // Clearing the record makes a second call harmless and leaves no pointer into the closed
  // library.
  module = LoadedModule{};
}

const char* moduleFileName() { return "in_ombrix.so"; }

std::string programFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  // readlink adds no terminator, so the string is built from the returned length. On failure the
  // current folder stands in.
  if (length <= 0) return "./";
  return folderOf(std::string(buffer.data(), static_cast<size_t>(length)));
}

bool isPathSeparator(char c) { return c == '/'; }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// File names are bytes, which are UTF-8 on the systems the player runs on.
std::string pathFromUtf8(const std::string& path) { return path; }

PathKind pathKind(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a file counts as a file. Any failure reads as
  // missing, a denied folder included.
  if (stat(path.c_str(), &info) != 0) return PathKind::missing;
  if (S_ISDIR(info.st_mode)) return PathKind::directory;
  if (S_ISREG(info.st_mode)) return PathKind::file;
  return PathKind::other;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void sleepMilliseconds(int ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  // nanosleep writes the time left back into pause, so a sleep broken by a signal goes on for the
  // rest only. 1500 ms starts as 1 s and 500000000 ns.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

long long monotonicMicroseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool replaceFile(const std::string& from, const std::string& to) {
  // rename swaps the name in one step but fails when the two paths lie on different file systems.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The system refuses a rename over an existing file when asked to; on a file system that cannot
// be asked, a hard link refuses one too, and on one without hard links a look just before does.
bool moveFileWithoutReplacing(const std::string& from, const std::string& to, bool& existed) {
  bool moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
  if (!moved && (errno == EINVAL || errno == ENOSYS)) {
    moved = link(from.c_str(), to.c_str()) == 0;
    if (moved) {
      unlink(from.c_str());
    } else if (errno == EPERM || errno == ENOTSUP) {
      struct stat info;
      if (lstat(to.c_str(), &info) == 0)
        errno = EEXIST;
      else
        moved = std::rename(from.c_str(), to.c_str()) == 0;
    }
  }
  existed = !moved && errno == EEXIST;
  return moved;
}

std::string createTemporaryFile(const char* purpose, std::string& error) {
  std::string pattern = temporaryFolder() + "/" + temporaryFileName(purpose, getpid(), "XXXXXX");
  int descriptor = mkostemp(&pattern[0], O_CLOEXEC);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return "";
  }
  close(descriptor);
  return pattern;
}

void removeDeadPlayersFiles() {
  const std::string folder = temporaryFolder();
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = readdir(entries)) {
    const long long owner = temporaryFileOwner(entry->d_name);
    if (owner <= 0 || owner > INT32_MAX || kill(pid_t(owner), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
      unlink(path.c_str());
  }
  closedir(entries);
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

long long startWorkerProcess(const std::vector<std::string>& args, const std::string& errorLog,
                             std::string& error) {
  std::vector<std::string> words = {"ombrix"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const int log = open(errorLog.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (log < 0) {
    error = std::strerror(errno);
    return 0;
  }
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    error = std::strerror(errno);
    close(log);
    return 0;
  }
  if (child == 0) {
#ifdef __linux__
    // The worker is asked to stop when the player ends, by a signal it cannot catch too; a
    // player that ended before this took hold is its parent no more.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
#endif
    if (dup2(log, STDERR_FILENO) >= 0) execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(log);
  return child;
}

namespace {

// Why a worker that did not exit by itself ended, from its wait status.
std::string endCause(int how) {
  if (!WIFSIGNALED(how)) return "";
  const int signal = WTERMSIG(how);
  const char* name = strsignal(signal);
  const std::string which = "signal " + std::to_string(signal) + " (" +
                            (name != nullptr ? name : "unknown") + ")";
  const bool crash = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL ||
                     signal == SIGFPE || signal == SIGABRT;
  return (crash ? "crashed with " : "was killed by ") + which;
}

}  // namespace

int waitForWorkerProcess(int timeoutMs, bool (*giveUp)(), WorkerEnd& end) {
  const long long deadline = monotonicMicroseconds() + timeoutMs * 1000LL;
  for (;;) {
    int how = 0;
    const pid_t child = waitpid(-1, &how, WNOHANG);
    if (child > 0) {
      end.id = child;
      end.status = WIFEXITED(how) ? WEXITSTATUS(how) : 1;
      end.cause = endCause(how);
      return 1;
    }
    if (child < 0 && errno != EINTR) return -1;
    if (monotonicMicroseconds() >= deadline || giveUp()) return 0;
    sleepMilliseconds(10);
  }
}

void stopWorkerProcess(long long id) { kill(pid_t(id), SIGTERM); }

std::string ansiToUtf8(const std::string& text) {
  // Shift-JIS text is almost never valid UTF-8 (its lead bytes are UTF-8 continuation bytes),
  // so text that is valid UTF-8 already, ASCII included, is taken as it stands.
  if (isValidUtf8(text)) return text;
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    std::string input = text;
    // A one-byte half-width katakana becomes three bytes in UTF-8, so four per input byte is
    // enough: 10 bytes get room for 44.
    std::vector<char> output(text.size() * 4 + 4);
    char* in = &input[0];
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // An invalid or cut-off sequence makes iconv fail; the part converted so far is then dropped
    // and the whole text goes through asciiWithReplacements.
    if (result != static_cast<size_t>(-1) && inLeft == 0) {
      return std::string(output.data(), output.size() - outLeft);
    }
  }
  return asciiWithReplacements(text);
}

void prepareConsoleForUtf8() {}

void holdClosedStandardOutput() {
  if (fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  const int held = open("/dev/null", O_RDONLY);
  // open takes the lowest free number. With standard input open that is 1 already; with it closed
  // too, it is 0, which is copied to 1 and closed again.
  if (held >= 0 && held != STDOUT_FILENO) {
    dup2(held, STDOUT_FILENO);
    close(held);
  }
}

}  // namespace player
