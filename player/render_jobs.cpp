// ombrix render -j N: the files shared out among worker processes, each one the player itself
// rendering one file exactly as `ombrix render FILE -o OUT` would, at most N at once. Each
// worker's summary or error lines go to a log file of its own and are printed whole when it
// ends, so that lines of workers running at once never mix; on a terminal one bar below them
// counts the files done. The total comes last, and the exit status is 1 when any worker failed.
#include <cstdio>
#include <set>
#include <vector>

#include "player/commands.h"
#include "player/interrupt.h"
#include "player/progress.h"
#include "player/rhythm_kit_check.h"
#include "player/system.h"

namespace player {

namespace {

constexpr int kRedrawMs = 100;

struct Worker {
  long long id;
  std::string log;  // the file its stderr goes to
};

// Copies a worker's log to stderr and removes it.
void printLog(const std::string& log) {
  if (FILE* file = std::fopen(log.c_str(), "rb")) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) std::fwrite(chunk, 1, got, stderr);
    std::fclose(file);
  }
  removeFile(log);
}

// Starts a worker rendering `file` into the output it claims; false, with the file reported,
// when it has no output of its own or no worker could start.
bool startWorker(const PlayerOptions& options, const std::string& file,
                 std::set<std::string>& claimed, std::vector<Worker>& workers) {
  std::string outputPath, error;
  if (!claimOutputPath(options, file, claimed, outputPath)) return false;
  std::vector<std::string> args = {"--module", options.modulePath, "render", "--no-progress"};
  args.insert(args.end(), options.renderArguments.begin(), options.renderArguments.end());
  args.insert(args.end(), {"-o", outputPath, "--", file});
  Worker worker = {0, createTemporaryFile("log", error)};
  if (!worker.log.empty()) worker.id = startWorkerProcess(args, worker.log, error);
  if (worker.id == 0) {
    if (!worker.log.empty()) removeFile(worker.log);
    reportFileError(file, "not rendered", error);
    return false;
  }
  workers.push_back(worker);
  return true;
}

// Prints the log of the worker that ended and lets it go.
void finishWorker(long long id, std::vector<Worker>& workers, JobsProgress& progress) {
  for (size_t i = 0; i < workers.size(); ++i) {
    if (workers[i].id != id) continue;
    progress.clear();
    printLog(workers[i].log);
    workers.erase(workers.begin() + long(i));
    return;
  }
}

}  // namespace

int runRenderJobs(const PlayerOptions& options) {
  const long long startUs = monotonicMicroseconds();
  int status = 0;
  std::set<std::string> claimed;
  size_t rendered = 0;
  size_t done = 0;
  setEnvironmentVariable(kRhythmKitReported, "1");
  JobsProgress progress(options.files.size(), options.progressBar && !options.quiet);
  std::vector<Worker> workers;
  for (size_t next = 0; next < options.files.size() || !workers.empty();) {
    while (int(workers.size()) < options.jobs && next < options.files.size() &&
           !interruptRequested()) {
      progress.clear();
      if (!startWorker(options, options.files[next++], claimed, workers)) {
        status = 1;
        ++done;
      }
    }
    progress.update(done, int(workers.size()));
    if (workers.empty()) break;
    long long id = 0;
    int workerStatus = 0;
    const int ended = waitForWorkerProcess(kRedrawMs, id, workerStatus);
    if (ended < 0) break;
    if (ended == 0) continue;
    finishWorker(id, workers, progress);
    ++done;
    if (workerStatus != 0)
      status = 1;
    else
      ++rendered;
  }
  progress.clear();
  for (const Worker& worker : workers) printLog(worker.log);
  if (!options.quiet) {
    std::fprintf(stderr, "ombrix: %zu of %zu files rendered by up to %d workers in %.2f s\n",
                 rendered, options.files.size(), options.jobs,
                 (monotonicMicroseconds() - startUs) / 1e6);
  }
  return interruptRequested() ? 1 : status;
}

}  // namespace player
