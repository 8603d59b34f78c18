// ombrix render -j N: the files shared out among worker processes, each one the player itself
// rendering one file exactly as `ombrix render FILE -o OUT` would, at most N at once. Each
// worker's summary or error lines go to a log file of its own and are printed whole when it
// ends, so that lines of workers running at once never mix; on a terminal one bar below them
// counts the files done. The total comes last, and the exit status is 1 when any worker failed.
//
// Nothing is left behind however a render ends. A worker that dies (a signal, a crash) is
// reported with its file and the cause, and the unfinished file it noted (worker_note.h) is
// removed. Ctrl-C, a termination request or a hang-up asks every worker to stop at once, and
// each removes its unfinished file as a single render does; a player that dies takes its
// workers with it (startWorkerProcess).
#include <cstdio>
#include <set>
#include <vector>

#include "player/commands.h"
#include "player/interrupt.h"
#include "player/progress.h"
#include "player/rhythm_kit_check.h"
#include "player/system.h"
#include "player/worker_note.h"

namespace player {

namespace {

constexpr int kRedrawMs = 100;

struct Worker {
  long long id;
  std::string file;  // the input it renders
  std::string log;   // the file its stderr goes to
  std::string note;  // where it notes the unfinished files it makes
};

// The player's own files for a worker.
void removeWorkerFiles(const Worker& worker) {
  if (!worker.log.empty()) removeFile(worker.log);
  if (!worker.note.empty()) removeFile(worker.note);
}

// Removes what a worker that died had begun: the unfinished files it noted that are still there.
bool removeUnfinishedFiles(const Worker& worker) {
  bool removed = false;
  for (const std::string& path : notedPartialFiles(worker.note)) {
    if (pathKind(path) == PathKind::file && removeFile(path)) removed = true;
  }
  return removed;
}

bool neverGiveUp() { return false; }

// Copies a worker's log to stderr.
void printLog(const std::string& log) {
  if (FILE* file = std::fopen(log.c_str(), "rb")) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) std::fwrite(chunk, 1, got, stderr);
    std::fclose(file);
  }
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
  Worker worker = {0, file, createTemporaryFile("log", error), ""};
  if (!worker.log.empty()) worker.note = createTemporaryFile("note", error);
  if (!worker.note.empty()) {
    setEnvironmentVariable(kWorkerNoteVariable, worker.note);
    worker.id = startWorkerProcess(args, worker.log, error);
  }
  if (worker.id == 0) {
    removeWorkerFiles(worker);
    reportFileError(file, "not rendered", error);
    return false;
  }
  workers.push_back(worker);
  return true;
}

// Prints the log of the worker that ended and lets it go. One that did not exit by itself is
// reported, and what it had begun removed.
void finishWorker(const WorkerEnd& end, std::vector<Worker>& workers, JobsProgress& progress) {
  for (size_t i = 0; i < workers.size(); ++i) {
    const Worker& worker = workers[i];
    if (worker.id != end.id) continue;
    progress.clear();
    printLog(worker.log);
    if (!end.cause.empty()) {
      const bool removed = removeUnfinishedFiles(worker);
      reportFileError(worker.file, "render failed",
                      "its worker " + end.cause +
                          (removed ? "; its unfinished WAV file was removed" : ""));
    }
    removeWorkerFiles(worker);
    workers.erase(workers.begin() + long(i));
    return;
  }
}

// Asks every running worker to stop.
void stopWorkers(const std::vector<Worker>& workers) {
  for (const Worker& worker : workers) stopWorkerProcess(worker.id);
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
  bool stopping = false;
  for (size_t next = 0; next < options.files.size() || !workers.empty();) {
    while (int(workers.size()) < options.jobs && next < options.files.size() &&
           !interruptRequested()) {
      progress.clear();
      if (!startWorker(options, options.files[next++], claimed, workers)) {
        status = 1;
        ++done;
      }
    }
    if (interruptRequested() && !stopping) {
      stopWorkers(workers);
      stopping = true;
    }
    progress.update(done, int(workers.size()));
    if (workers.empty()) break;
    WorkerEnd end;
    const int ended =
        waitForWorkerProcess(kRedrawMs, stopping ? neverGiveUp : interruptRequested, end);
    if (ended < 0) break;
    if (ended == 0) continue;
    finishWorker(end, workers, progress);
    ++done;
    if (end.status != 0)
      status = 1;
    else
      ++rendered;
  }
  progress.clear();
  for (const Worker& worker : workers) {
    printLog(worker.log);
    removeWorkerFiles(worker);
  }
  // The settings copies of workers that died are theirs no more.
  removeDeadPlayersFiles();
  if (!options.quiet) {
    std::fprintf(stderr, "ombrix: %zu of %zu files rendered by up to %d workers in %.2f s\n",
                 rendered, options.files.size(), options.jobs,
                 (monotonicMicroseconds() - startUs) / 1e6);
  }
  return interruptRequested() ? 1 : status;
}

}  // namespace player
