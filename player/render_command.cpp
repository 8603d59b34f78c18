// ombrix render: each file played through the module into the recording output module, one
// WAV file per input, cut at exactly the frames asked for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "player/capture_output.h"
#include "player/commands.h"
#include "player/interrupt.h"
#include "player/module_host.h"
#include "player/progress.h"
#include "player/song_file.h"
#include "player/system.h"
#include "player/text.h"
#include "player/wav_file.h"
#include "ym2608/rates.h"

namespace {

constexpr int64_t kFramesPerSecond = kOutputRateHz;
// A looping song that reports a length of 0 plays one minute unless told otherwise.
constexpr int64_t kLoopingSongFrames = 60 * kFramesPerSecond;
// How long the module may go without opening, flushing or handing over a block that is
// recorded before the render gives up: it has then stopped playing without telling, as it does
// for a file it cannot load, or it never went to the start time asked for.
constexpr long long kSilentModuleUs = 20 * 1000000LL;
constexpr int kPollMs = 2;

std::string withoutExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Where a file's render goes: -o itself for one file, or a WAV named after the input inside
// the folder that -o names, or inside the current folder without -o.
bool outputPathFor(const PlayerOptions& options, const std::string& file, std::string& path,
                   std::string& error) {
  std::string wavName = withoutExtension(baseNameOf(file)) + ".wav";
  if (options.output.empty()) {
    path = wavName;
    return true;
  }
  if (pathKind(options.output) == PathKind::directory) {
    bool separated = isPathSeparator(options.output.back());
    path = options.output + (separated ? "" : "/") + wavName;
    return true;
  }
  if (options.files.size() > 1) {
    error = "with several files, -o must name an existing folder";
    return false;
  }
  path = options.output;
  return true;
}

int64_t framesToRender(const PlayerOptions& options, int lengthMs, bool loops) {
  if (options.haveSeconds) return options.frames;
  if (lengthMs <= 0) return loops ? kLoopingSongFrames : 0;
  int64_t remainingMs = options.haveStart ? int64_t(lengthMs) - options.startMs : lengthMs;
  return remainingMs > 0 ? remainingMs * kFramesPerSecond / 1000 : 0;
}

// OMBRIX_RENDER_PACED=1 lets the recording output pace the module like a sound card, so that a
// test can check that the module's waits for room change nothing in what it renders.
bool renderPaced() {
  const char* paced = std::getenv("OMBRIX_RENDER_PACED");
  return paced != nullptr && std::strcmp(paced, "1") == 0;
}

enum class TakeResult { complete, failed, interrupted };

// Plays the file into the recording output until the frames are recorded, then stops it.
TakeResult recordTake(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                      WavFile& wav, int64_t frames, Progress& progress, std::string& error) {
  In_Module& module = host.record();
  beginCapture(&wav, frames, options.haveStart, renderPaced());
  TakeResult result = TakeResult::complete;
  if (module.Play(file.c_str()) != 0) {
    error = "the module could not start playing it";
    endCapture();
    return TakeResult::failed;
  }
  if (options.haveStart) module.SetOutputTime(options.startMs);
  for (;;) {
    CaptureProgress now = captureProgress();
    if (now.failed) {
      error = now.opened ? "cannot write the WAV file"
                         : "the module opened an output format other than 44.1 kHz 16-bit stereo";
      result = TakeResult::failed;
      break;
    }
    progress.update(now.framesRecorded);
    if (now.framesRecorded >= frames) break;
    if (interruptRequested()) {
      result = TakeResult::interrupted;
      break;
    }
    if (monotonicMicroseconds() - now.lastActivityUs > kSilentModuleUs) {
      error = "the module produced no audio for 20 s";
      result = TakeResult::failed;
      break;
    }
    sleepMilliseconds(kPollMs);
  }
  module.Stop();
  endCapture();
  return result;
}

}  // namespace

int runRender(ModuleHost& host, const PlayerOptions& options) {
  int status = 0;
  std::set<std::string> written;
  for (const std::string& file : options.files) {
    if (interruptRequested()) break;
    std::string outputPath, error;
    if (!outputPathFor(options, file, outputPath, error)) {
      reportFileError(file, error, "");
      status = 1;
      continue;
    }
    if (!written.insert(outputPath).second) {
      reportFileError(file, "not rendered",
                      "another input of this run was rendered to " + outputPath);
      status = 1;
      continue;
    }
    SongFileFacts facts;
    std::string title;
    int lengthMs = 0;
    if (!querySong(host, file, facts, title, lengthMs)) {
      status = 1;
      continue;
    }
    int64_t frames = framesToRender(options, lengthMs, facts.loops);
    if (frames > WavFile::kMostFrames) {
      reportFileError(file, "not rendered", "longer than a WAV file can hold");
      status = 1;
      continue;
    }
    WavFile wav;
    if (!wav.open(outputPath, error)) {
      reportFileError(file, "cannot write " + outputPath, error);
      status = 1;
      continue;
    }
    Progress progress(baseNameOf(file), frames);
    TakeResult take = recordTake(host, options, file, wav, frames, progress, error);
    progress.finish();
    if (take == TakeResult::interrupted) {
      wav.abandon();
      reportFileError(file, "interrupted", "no WAV file written");
      return 1;
    }
    if (take == TakeResult::failed || !wav.finish(error)) {
      wav.abandon();
      reportFileError(file, "render failed", error);
      status = 1;
      continue;
    }
    progress.summary(ansiToUtf8(title), lengthMs, outputPath);
  }
  return status;
}
