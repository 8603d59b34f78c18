// The plan of a render: its gain and what its file is told.
#include "player/render_plan.h"

#include <cmath>
#include <cstdio>

#include "player/loudness_meter.h"
#include "player/loudness_take.h"
#include "player/output_target.h"
#include "player/system.h"

namespace player {

namespace {

// --normalize keeps the true peak at or below this, and below it by as much again as rounding
// to 16 bits can add to the peak of what it scales (a fraction of a step).
constexpr double kPeakCeilingDbtp = -1;
constexpr double kRoundingMarginDb = 0.01;

std::string lufsText(double lufs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f LUFS", lufs);
  return text;
}

// The gain that takes the measured loudness to the target, lowered where the true peak would
// pass the ceiling, within the gains --gain takes; with what it says of it.
int32_t normalizingGain(const Loudness& measured, int32_t targetHundredths, std::string& note) {
  const double target = targetHundredths / 100.0;
  if (isSilence(measured)) {
    note = "the song is silent: no gain";
    return 0;
  }
  int64_t gain = std::llround((target - measured.integratedLufs) * 100);
  const int64_t peakRoom = int64_t(
      std::floor((kPeakCeilingDbtp - kRoundingMarginDb - decibels(measured.truePeak)) * 100));
  const bool peakLimited = gain > peakRoom;
  if (peakLimited) gain = peakRoom;
  if (gain > SampleGain::kMostHundredths) gain = SampleGain::kMostHundredths;
  if (gain < SampleGain::kLeastHundredths) gain = SampleGain::kLeastHundredths;
  const double reached = measured.integratedLufs + double(gain) / 100;
  note = "gain " + gainText(int32_t(gain)) + ", " + lufsText(reached);
  if (peakLimited) note += " (the true peak held at -1 dBTP short of " + lufsText(target) + ")";
  return int32_t(gain);
}

TakeResult measureOrReport(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                           int64_t frames, int32_t gainHundredthsDb, LoudnessMeter& meter) {
  std::string error;
  const TakeResult result =
      measureTake(host, options, file, frames, gainHundredthsDb, meter, error);
  if (result == TakeResult::failed) reportFileError(file, "not rendered", "measuring: " + error);
  if (result == TakeResult::interrupted) {
    reportFileError(file, "interrupted",
                    std::string("no ") + formatLabel(options.format) + " file written");
  }
  return result;
}

}  // namespace

TakeResult planRender(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                      const QueriedSong& song, int64_t frames, const std::string& outputPath,
                      RenderPlan& plan) {
  plan.gain = SampleGain(options.gainHundredthsDb);
  plan.request.frames = frames;
  plan.request.tags = outputTagsOf(song.facts);
  plan.request.replaceExisting = !options.noClobber;
  plan.request.flacLevel = options.flacLevel;
  if (options.normalize) {
    LoudnessMeter meter(false, true);
    const TakeResult measured = measureOrReport(host, options, file, frames, 0, meter);
    if (measured != TakeResult::complete) return measured;
    plan.gain =
        SampleGain(normalizingGain(meter.result(), options.normalizeHundredthsLufs, plan.gainNote));
  }
  // FLAC carries the ReplayGain of what it holds. A file gets it when it is complete, from a
  // meter beside the writing; a stream's comments go out first, so its loudness is measured by
  // a take ahead of it, at the gain it will be written with.
  const bool metered = options.format == AudioFormat::flac && LoudnessMeter::available();
  const bool stream = findOutputTarget(outputPath).place != OutputPlace::file;
  if (metered && stream) {
    LoudnessMeter meter(false, false);
    const TakeResult measured =
        measureOrReport(host, options, file, frames, plan.gain.hundredthsDb(), meter);
    if (measured != TakeResult::complete) return measured;
    plan.request.loudnessAhead = true;
    plan.request.loudness = meter.result();
  }
  plan.meterWhileWriting = metered && !stream;
  return TakeResult::complete;
}

void reportGain(const std::string& file, const RenderPlan& plan) {
  const std::string name = baseNameOf(file);
  if (!plan.gainNote.empty())
    std::fprintf(stderr, "%s: --normalize: %s\n", name.c_str(), plan.gainNote.c_str());
  if (plan.gain.clippedSamples() > 0) {
    std::fprintf(stderr, "%s: %lld samples clipped by the gain of %s\n", name.c_str(),
                 static_cast<long long>(plan.gain.clippedSamples()),
                 gainText(plan.gain.hundredthsDb()).c_str());
  }
}

}  // namespace player
