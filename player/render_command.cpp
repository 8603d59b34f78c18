// ombrix render: each file played through the module into the recording output module, one
// WAV or FLAC file per input, cut at exactly the frames asked for. A song that ends (the module
// posts the end-of-file message) before those frames are recorded is followed by silence up to
// them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "dsp/output_rate.h"
#include "player/capture_output.h"
#include "player/commands.h"
#include "player/interrupt.h"
#include "player/module_host.h"
#include "player/output_target.h"
#include "player/progress.h"
#include "player/render_plan.h"
#include "player/render_sink.h"
#include "player/song_file.h"
#include "player/system.h"
#include "player/text.h"
#include "player/wav_file.h"

namespace player {

namespace {

constexpr int64_t kFramesPerSecond = dsp::kOutputRateHz;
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

}  // namespace

bool renderOutputPath(const PlayerOptions& options, const std::string& file, std::string& path,
                      std::string& error) {
  const std::string outputName =
      withoutExtension(baseNameOf(file)) + formatExtension(options.format);
  if (options.output.empty()) {
    path = outputName;
    return true;
  }
  if (pathKind(options.output) == PathKind::directory) {
    bool separated = isPathSeparator(options.output.back());
    path = options.output + (separated ? "" : "/") + outputName;
    return true;
  }
  if (options.files.size() > 1) {
    error = options.output == "-" ? "-o - takes one file"
                                  : "with several files, -o must name an existing folder";
    return false;
  }
  path = options.output;
  return true;
}

namespace {

// Whether the output would overwrite one of the run's inputs, by any name.
bool namesAnInput(const std::string& outputPath, const std::vector<std::string>& files) {
  if (outputPath == "-") return false;
  for (const std::string& file : files) {
    if (isSameFile(outputPath, file)) return true;
  }
  return false;
}

// With -n: whether nothing is in the way of the output; when a file is there (at the end of any
// links), says so on stderr. A device, a FIFO or standard output is no file to leave alone: it
// is written through.
bool nothingToClobber(const std::string& file, const std::string& outputPath) {
  if (outputPath == "-") return true;
  const OutputTarget target = findOutputTarget(outputPath);
  if (target.place != OutputPlace::file || pathKind(target.path) == PathKind::missing) return true;
  reportFileError(file, "not rendered", outputPath + " exists");
  return false;
}

}  // namespace

bool claimOutputPath(const PlayerOptions& options, const std::string& file,
                     std::set<std::string>& claimed, std::string& path) {
  std::string error;
  if (!renderOutputPath(options, file, path, error)) {
    reportFileError(file, error, "");
    return false;
  }
  if (namesAnInput(path, options.files)) {
    reportFileError(file, "not rendered", path + " is one of the input files");
    return false;
  }
  if (!claimed.insert(path).second) {
    reportFileError(file, "not rendered", "another input of this run was rendered to " + path);
    return false;
  }
  return !options.noClobber || nothingToClobber(file, path);
}

namespace {

// --seconds, or else the rest of the song's length from the start time. For an endless looping
// song of length 0 that would be nothing at all, so it plays one minute.
int64_t framesToRender(const PlayerOptions& options, int lengthMs, bool loops) {
  if (options.haveSeconds) return options.frames;
  if (lengthMs <= 0) return loops && !song::songsEnd(options.ending) ? kLoopingSongFrames : 0;
  if (!options.haveStart) return int64_t(lengthMs) * kFramesPerSecond / 1000;
  // A render from a start time played through (not --strict) is the tail of the whole render:
  // its frames from floor(start x 44.1) on. A strict one replays to the wait at or after the
  // start and takes the rest of the length from there.
  const int64_t remaining = options.strict ? (int64_t(lengthMs) - options.startMs) * kFramesPerSecond / 1000
                                           : int64_t(lengthMs) * kFramesPerSecond / 1000 -
                                                 int64_t(options.startMs) * kFramesPerSecond / 1000;
  return remaining > 0 ? remaining : 0;
}

// OMBRIX_RENDER_PACED=1 lets the recording output pace the module like a sound card, so that a
// test can check that the module's waits for room change nothing in what it renders.
bool renderPaced() {
  const char* paced = std::getenv("OMBRIX_RENDER_PACED");
  return paced != nullptr && std::strcmp(paced, "1") == 0;
}

// Appends silence to the render up to `frames` frames.
bool padWithSilence(RenderSink& sink, int64_t frames) {
  static const char silence[4096] = {};
  while (sink.framesWritten() < frames) {
    const int64_t bytes = std::min<int64_t>(sizeof silence, (frames - sink.framesWritten()) * 4);
    if (!sink.append(silence, size_t(bytes))) return false;
  }
  return true;
}

}  // namespace

TakeResult recordTake(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                      RenderSink& sink, int64_t frames, Progress& progress, std::string& error) {
  host::In_Module& module = host.record();
  beginCapture(&sink, frames, options.haveStart, renderPaced());
  TakeResult result = TakeResult::complete;
  if (module.Play(file.c_str()) != 0) {
    error = "the module could not start playing it";
    endCapture();
    return TakeResult::failed;
  }
  if (options.haveStart) module.SetOutputTime(options.startMs);
  // A seek played through writes nothing while it runs the song to its target: it is given as
  // long again as the music it skips, far more than it takes (it runs at the render's speed).
  const long long silentLimitUs = kSilentModuleUs + (options.haveStart ? options.startMs * 1000LL : 0);
  bool songEnded = false;
  for (;;) {
    writeCapturedFrames();
    CaptureProgress now = captureProgress();
    if (now.failed) {
      error = now.opened ? sink.writeError()
                         : "the module opened an output format other than 44.1 kHz 16-bit stereo";
      result = TakeResult::failed;
      break;
    }
    progress.update(now.framesRecorded);
    if (now.framesRecorded >= frames) break;
    if (host.songsEnded() > 0) {
      songEnded = true;
      break;
    }
    if (interruptRequested()) {
      result = TakeResult::interrupted;
      break;
    }
    if (monotonicMicroseconds() - now.lastActivityUs > silentLimitUs) {
      error = "the module produced no audio for 20 s";
      result = TakeResult::failed;
      break;
    }
    sleepMilliseconds(kPollMs);
  }
  module.Stop();
  endCapture();
  host.songsEnded();
  if (songEnded && !padWithSilence(sink, frames)) {
    error = sink.writeError();
    result = TakeResult::failed;
  }
  progress.update(sink.framesWritten());
  return result;
}

int64_t framesFor(const PlayerOptions& options, const std::string& file, const QueriedSong& song) {
  if (options.haveStart && !song.facts.loops && options.startMs > song.lengthMs) {
    reportFileError(file, "not rendered",
                    "--start " + std::to_string(options.startMs) + " ms is past the end of the "
                    "song, " + formatLength(song.lengthMs));
    return -1;
  }
  const int64_t frames = framesToRender(options, song.lengthMs, song.facts.loops);
  if (frames > WavFile::kMostFrames) {
    reportFileError(file, "not rendered", "longer than a WAV file can hold");
    return -1;
  }
  return frames;
}

namespace {

enum class FileOutcome { rendered, failed, interrupted };

// Renders one file into the output it claims, reporting what went wrong.
FileOutcome renderFile(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                       std::set<std::string>& written) {
  std::string outputPath, error;
  if (!claimOutputPath(options, file, written, outputPath)) return FileOutcome::failed;
  QueriedSong song;
  if (!querySong(options, file, song)) return FileOutcome::failed;
  const int64_t frames = framesFor(options, file, song);
  if (frames < 0) return FileOutcome::failed;
  RenderPlan plan;
  const TakeResult planned = planRender(host, options, file, song, frames, outputPath, plan);
  if (planned != TakeResult::complete)
    return planned == TakeResult::interrupted ? FileOutcome::interrupted : FileOutcome::failed;
  std::unique_ptr<AudioFile> out = makeAudioFile(options.format);
  if (!out->open(outputPath, plan.request, interruptRequested, error)) {
    reportFileError(file, "cannot write " + outputPath, error);
    return FileOutcome::failed;
  }
  std::unique_ptr<LoudnessMeter> meter;
  if (plan.meterWhileWriting) meter = std::make_unique<LoudnessMeter>(false, false);
  RenderSink sink(plan.gain, meter.get(), out.get());
  Progress progress(baseNameOf(file), frames, options.progressBar && !options.quiet);
  TakeResult take = recordTake(host, options, file, sink, frames, progress, error);
  progress.finish();
  const std::string format = formatLabel(options.format);
  if (take == TakeResult::interrupted) {
    out->abandon();
    reportFileError(file, "interrupted",
                    out->isStream() ? "the " + format + " stream is cut short"
                                    : "no " + format + " file written");
    return FileOutcome::interrupted;
  }
  const Loudness measured = meter != nullptr ? meter->result() : Loudness();
  if (take == TakeResult::failed || !out->finish(meter != nullptr ? &measured : nullptr, error)) {
    out->abandon();
    reportFileError(file, "render failed", error);
    return FileOutcome::failed;
  }
  if (!options.quiet) {
    progress.summary(ansiToUtf8(song.title), song.lengthMs, outputPath);
    reportGain(file, plan);
  }
  return FileOutcome::rendered;
}

}  // namespace

int runRender(ModuleHost& host, const PlayerOptions& options) {
  int status = 0;
  std::set<std::string> written;
  for (const std::string& file : options.files) {
    if (interruptRequested()) break;
    const FileOutcome outcome = renderFile(host, options, file, written);
    if (outcome == FileOutcome::interrupted) return 1;
    if (outcome == FileOutcome::failed) status = 1;
  }
  return status;
}

}  // namespace player
