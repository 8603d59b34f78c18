// The loudness figures of info --loudness.
#include "player/loudness_figures.h"

#include <cmath>
#include <cstdio>

#include "player/loudness_meter.h"
#include "player/loudness_take.h"
#include "player/text.h"

namespace player {

namespace {

// A figure with two decimals and its unit, or `none` where it has no value (silence).
std::string figureText(double value, const char* unit, const char* none) {
  // Infinity and NaN both fail this test, so a level of -infinity from a silent song becomes the
  // word in `none` instead of the library's spelling of infinity.
  if (!std::isfinite(value)) return none;
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

// JSON has no infinity or NaN, so a figure without a value becomes null; -17.756 becomes -17.76, a
// bare number without its unit.
std::string figureJson(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

bool measureSongLoudness(ModuleHost& host, const PlayerOptions& options, const std::string& file,
                         const QueriedSong& song, LoudnessFigures& figures) {
  // A negative count means there is no length to render, and the song is given up before a meter
  // is made.
  const int64_t frames = framesFor(options, file, song);
  if (frames < 0) return false;
  LoudnessMeter meter(true, true);
  std::string error;
  // The gain of 0 hundredths of a dB measures the song at its own level, and only a complete take
  // counts: figures from part of a song would describe something else.
  const TakeResult result = measureTake(host, options, file, frames, 0, meter, error);
  if (result != TakeResult::complete) {
    reportFileError(file, result == TakeResult::interrupted ? "interrupted" : "not measured",
                    error);
    return false;
  }
  const Loudness loudness = meter.result();
  // An integrated loudness of -17.76 LUFS gives -18 - -17.76 = -0.24 dB. Silence has no gain, and
  // HUGE_VAL carries that as a non-finite value to "none" in the lines and null in the JSON.
  const double gain = isSilence(loudness) ? HUGE_VAL : replayGainDb(loudness);
  const double truePeak = decibels(loudness.truePeak);
  figures.lines = "loudness: " + figureText(loudness.integratedLufs, "LUFS", "silence") +
                  "\nloudness_range: " + figureText(loudness.rangeLu, "LU", "none") +
                  "\ntrue_peak: " + figureText(truePeak, "dBTP", "silence") + "\nreplaygain: " +
                  (std::isfinite(gain) ? signedHundredths(gain) + " dB" : "none") + "\n";
  figures.json = ", \"loudness_lufs\": " + figureJson(loudness.integratedLufs) +
                 ", \"loudness_range_lu\": " + figureJson(loudness.rangeLu) +
                 ", \"true_peak_dbtp\": " + figureJson(truePeak) +
                 ", \"replaygain_db\": " + figureJson(gain);
  return true;
}

}  // namespace player
