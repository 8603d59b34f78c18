// Spawning ombrix with its standard streams redirected to files.
#include "ombrix_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Runs the player as a child process for the tests and hands back its exit status and the text it
// wrote. A run starts in spawnOmbrix, which prepares the input file, arguments, environment and
// redirections inside a scratch folder, and ends in waitForOmbrix, which reaps the child before
// reading its output files. One-shot runs do both in a single call, while RunningOmbrix keeps the
// child's pid between them so that a test can signal or inspect it. The runs share one private
// copy of the module, made on first use; the pipe variant goes through a shell instead and reports
// only success or failure.
extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path makeTemporaryFolder() {
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string,
  // and it then holds the name of the new folder.
  std::string pattern = (fs::temp_directory_path() / "ombrix-player-XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

// A file that cannot be opened gives an empty string: this is how the output text comes out empty
// when standard output was sent elsewhere.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the module and the rhythm samples built beside it into a folder of this process.
class ModuleCopy {
 public:
  ModuleCopy() : folder_(makeTemporaryFolder()) {
    fs::path module(OMBRIX_MODULE);
    fs::copy_file(module, folder_ / module.filename());
    for (const auto& entry : fs::directory_iterator(module.parent_path())) {
      std::string name = entry.path().filename().string();
      // rfind with position 0 can match only at the start, so this is a prefix test: 2608_x
      // passes, x2608_ does not.
      if (name.rfind("2608_", 0) == 0) fs::copy_file(entry.path(), folder_ / name);
    }
  }
  ~ModuleCopy() {
    // The overload taking an error code reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

}  // namespace

const fs::path& moduleFolder() {
  // Built at the first call and removed when the test process exits, so later calls cost no
  // copying.
  static ModuleCopy copy;
  return copy.folder();
}

namespace {
// Starts ombrix with standard output on `standardOutput`: a path, or null for a closed
// descriptor; by default a file in `streams` whose text the result keeps.
pid_t spawnOmbrix(const ScratchFolder& streams, const std::vector<std::string>& args,
                  const std::string& input, const std::vector<std::string>& environment,
                  bool ownOutput, const char* standardOutput) {
  writeFile(streams.file("in"), std::vector<unsigned char>(input.begin(), input.end()));
  std::vector<std::string> words = {OMBRIX_PLAYER, "--module",
                                    (moduleFolder() / fs::path(OMBRIX_MODULE).filename()).string()};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers refer into the strings of words, which must not grow or change from here until
  // the spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // The caller's variables go before the inherited ones: with a name present twice, getenv
  // commonly finds the first, so a TMPDIR given by a test wins over the inherited one.
  std::vector<std::string> variables(environment);
  for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(&variable[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, streams.file("in").c_str(), O_RDONLY, 0);
  if (ownOutput) {
    posix_spawn_file_actions_addopen(&actions, 1, streams.file("out").c_str(), O_WRONLY | O_CREAT,
                                     0600);
  } else if (standardOutput != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 1, standardOutput, O_WRONLY, 0);
  } else {
    // The child starts with no descriptor 1 at all, so its writes to standard output fail, unlike
    // with an empty file or a null device.
    posix_spawn_file_actions_addclose(&actions, 1);
  }
  posix_spawn_file_actions_addopen(&actions, 2, streams.file("err").c_str(), O_WRONLY | O_CREAT,
                                   0600);
  pid_t child;
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, and child holds a usable pid only when that is
  // 0.
  if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);
  return child;
}

OmbrixResult waitForOmbrix(const ScratchFolder& streams, pid_t child) {
  int status = 0;
  // waitpid can return early when a signal interrupts it; the status is valid only once the child
  // has been reaped.
  while (waitpid(child, &status, 0) < 0) {
  }
  OmbrixResult result;
  // Exit code 2 gives 2, whereas a child ended by a signal gives -1, which no normal exit can
  // produce.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readText(streams.file("out"));
  result.err = readText(streams.file("err"));
  return result;
}

OmbrixResult runToTheEnd(const std::vector<std::string>& args, const std::string& input,
                         const std::vector<std::string>& environment, int interruptAfterMs,
                         int signal, bool ownOutput, const char* standardOutput) {
  ScratchFolder streams;
  const pid_t child = spawnOmbrix(streams, args, input, environment, ownOutput, standardOutput);
  // A negative delay means no signal; 0 sends it right after the spawn. A child that has already
  // ended stays unreaped until waitForOmbrix, so its pid cannot have passed to another process.
  if (interruptAfterMs >= 0) {
    usleep(useconds_t(interruptAfterMs) * 1000);
    kill(child, signal);
  }
  return waitForOmbrix(streams, child);
}
}  // namespace

RunningOmbrix::RunningOmbrix(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment)
    : pid_(spawnOmbrix(streams_, args, "", environment, true, nullptr)) {}

RunningOmbrix::~RunningOmbrix() {
  // Kills and reaps a child nobody waited for, for instance after a failed assertion, before its
  // stream folder goes away.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitForOmbrix(streams_, pid_);
  }
}

std::vector<pid_t> RunningOmbrix::children() const {
  // The kernel lists children per thread; this reads those started by the player's main thread.
  // The list is empty once the player is gone.
  std::ifstream list("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                     "/children");
  std::vector<pid_t> ids;
  for (pid_t id; list >> id;) ids.push_back(id);
  return ids;
}

OmbrixResult RunningOmbrix::wait() {
  const OmbrixResult result = waitForOmbrix(streams_, pid_);
  // Marks the child as reaped, so the destructor does not signal a pid that may since belong to
  // another process. Call this once per object.
  pid_ = 0;
  return result;
}

OmbrixResult runOmbrix(const std::vector<std::string>& args, const std::string& input,
                       const std::vector<std::string>& environment, int interruptAfterMs,
                       int signal) {
  return runToTheEnd(args, input, environment, interruptAfterMs, signal, true, nullptr);
}

OmbrixResult runOmbrixWithOutput(const std::vector<std::string>& args, const char* standardOutput) {
  return runToTheEnd(args, "", {}, -1, SIGINT, false, standardOutput);
}

bool runOmbrixIntoPipe(const std::vector<std::string>& args, const std::string& path) {
  // The shell reports cat's status; the player's is written into a file beside path.
  const std::string statusFile = path + ".status";
  // The word sh becomes $0, path $1 and statusFile $2; after shift 2, "$@" is the player with its
  // arguments, passed on without requoting.
  std::vector<std::string> words = {
      "/bin/sh", "-c",
      "out=$1; status=$2; shift 2; { \"$@\"; echo $? >\"$status\"; } | cat >\"$out\"",
      "sh", path, statusFile, OMBRIX_PLAYER, "--module",
      (moduleFolder() / fs::path(OMBRIX_MODULE).filename()).string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  const std::string playerStatus = readText(statusFile);
  fs::remove(statusFile);
  // True needs both ends to succeed: cat exits with 0 and the player's recorded status is 0. A
  // player exiting with 1 leaves "1\n" and gives false even though cat succeeded.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && playerStatus == "0\n";
}

ScratchFolder::ScratchFolder() : path_(makeTemporaryFolder()) {}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare or index the names.
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}
