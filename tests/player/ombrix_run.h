// Running the real ombrix binary from a test: its arguments, what it is given on stdin and
// its environment in; exit status, stdout and stderr out. Each test process gets a folder of
// its own holding a copy of the module (and the rhythm samples beside it), so that the
// plugin.ini the module writes at start-up is never shared between tests running at once.
#pragma once
#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

struct OmbrixResult {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs ombrix --module <this process's module copy> args... When interruptAfterMs is not
// negative, the program gets `signal` after that many milliseconds (SIGINT, as from Ctrl-C).
OmbrixResult runOmbrix(const std::vector<std::string>& args, const std::string& input = "",
                       const std::vector<std::string>& environment = {}, int interruptAfterMs = -1,
                       int signal = SIGINT);

// The same without input, with standard output opened on `standardOutput` (a path such as
// /dev/full), or closed when it is null; `out` is then empty.
OmbrixResult runOmbrixWithOutput(const std::vector<std::string>& args, const char* standardOutput);

// Runs ombrix --module <this process's module copy> args... with its standard output into a
// pipe, which `cat` copies into the file at path; false when either did not exit with 0.
bool runOmbrixIntoPipe(const std::vector<std::string>& args, const std::string& path);

// The folder holding this process's copy of the module.
const std::filesystem::path& moduleFolder();

// A fresh empty folder, removed again when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names of the files it holds, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

// ombrix running beside the test, as runOmbrix starts it without input, for a test that acts on
// it (or on the workers it starts) while it runs. Killed when the object goes unless waited for.
class RunningOmbrix {
 public:
  RunningOmbrix(const std::vector<std::string>& args, const std::vector<std::string>& environment);
  ~RunningOmbrix();
  RunningOmbrix(const RunningOmbrix&) = delete;
  RunningOmbrix& operator=(const RunningOmbrix&) = delete;
  pid_t pid() const { return pid_; }
  // The processes it has started that still run.
  std::vector<pid_t> children() const;
  // Waits until it has ended.
  OmbrixResult wait();

 private:
  ScratchFolder streams_;
  pid_t pid_;
};

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readFile(const std::string& path);
