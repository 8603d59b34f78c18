// The loudness of what a render writes, as ITU-R BS.1770 and EBU R128 define it, measured with
// libebur128: the integrated (gated) loudness, and as asked the loudness range and the true peak
// (four times oversampled) beside the sample peak. The true peak costs more than the rest
// together, so it is measured only where it is asked for. Where the player is built without
// libebur128 (the Windows cross build) no meter can be made.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace player {

struct Loudness {
  // -infinity when every block is below the absolute gate (silence), or nothing was measured
  double integratedLufs = -HUGE_VAL;
  double rangeLu = 0;     // when the range is measured
  double truePeak = 0;    // when the true peak is measured; 1 is full scale
  double samplePeak = 0;  // 1 is full scale
};

// ReplayGain 2.0's reference level, and the gain that takes a song to it.
constexpr double kReplayGainReferenceLufs = -18;
inline double replayGainDb(const Loudness& loudness) {
  return kReplayGainReferenceLufs - loudness.integratedLufs;
}
inline bool isSilence(const Loudness& loudness) { return !std::isfinite(loudness.integratedLufs); }
// 20 log10 of a linear level: dBFS, dBTP; -infinity for 0.
inline double decibels(double level) { return level > 0 ? 20 * std::log10(level) : -HUGE_VAL; }

class LoudnessMeter {
 public:
  // Whether this player measures loudness at all.
  static bool available();

  // A meter of 44.1 kHz stereo, measuring the range and the true peak when asked.
  LoudnessMeter(bool range, bool truePeak);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // False when the meter could not be set up.
  bool ready() const { return state_ != nullptr; }
  // Interleaved stereo frames.
  void add(const int16_t* samples, size_t frames);
  Loudness result() const;

 private:
  void* state_ = nullptr;  // libebur128's state
  bool range_ = false, truePeak_ = false;
};

}  // namespace player
