// ombrix render -j N: the files shared out among worker processes, each one the player itself
// rendering one file exactly as `ombrix render FILE -o OUT` would, at most N at once. Workers
// print their own summary or error line as they finish, the total comes last, and the exit
// status is 1 when any worker failed.
#include <cstdio>
#include <set>

#include "player/commands.h"
#include "player/interrupt.h"
#include "player/rhythm_kit_check.h"
#include "player/system.h"

int runRenderJobs(const PlayerOptions& options) {
  const long long startUs = monotonicMicroseconds();
  int status = 0;
  std::set<std::string> claimed;
  size_t rendered = 0;
  setEnvironmentVariable(kRhythmKitReported, "1");
  int running = 0;
  for (size_t next = 0; next < options.files.size() || running > 0;) {
    while (running < options.jobs && next < options.files.size() && !interruptRequested()) {
      const std::string& file = options.files[next++];
      std::string outputPath, error;
      if (!claimOutputPath(options, file, claimed, outputPath)) {
        status = 1;
        continue;
      }
      std::vector<std::string> args = {"--module", options.modulePath, "render", "--no-progress"};
      args.insert(args.end(), options.renderArguments.begin(), options.renderArguments.end());
      args.insert(args.end(), {"-o", outputPath, "--", file});
      if (startWorkerProcess(args, error) == 0) {
        reportFileError(file, "not rendered", error);
        status = 1;
        continue;
      }
      ++running;
    }
    if (running == 0) break;
    long long worker = 0;
    int workerStatus = 0;
    if (!waitForWorkerProcess(worker, workerStatus)) break;
    --running;
    if (workerStatus != 0)
      status = 1;
    else
      ++rendered;
  }
  std::fprintf(stderr, "ombrix: %zu of %zu files rendered by up to %d workers in %.2f s\n",
               rendered, options.files.size(), options.jobs,
               (monotonicMicroseconds() - startUs) / 1e6);
  return interruptRequested() ? 1 : status;
}
