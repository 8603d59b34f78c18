// A gain on a render's samples, in hundredths of a decibel. Each sample is scaled, rounded to the
// nearest value (halves away from zero) and saturated to 16 bits, and the samples saturated are
// counted. The scale is a factor in 32.32 fixed point worked out once from the gain, and the
// samples are scaled in integers, so that every build writes the same samples for the same gain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace player {

class SampleGain {
 public:
  // The gains --gain takes: -60 dB to +20 dB.
  static constexpr int32_t kLeastHundredths = -6000;
  static constexpr int32_t kMostHundredths = 2000;

  explicit SampleGain(int32_t hundredthsDb = 0);

  int32_t hundredthsDb() const { return hundredths_; }
  void apply(int16_t* samples, size_t count);
  int64_t clippedSamples() const { return clipped_; }

 private:
  int32_t hundredths_;
  int64_t factor_;  // the scale times 2^32
  int64_t clipped_ = 0;
};

// "+3.50 dB", "-60.00 dB"
std::string gainText(int32_t hundredthsDb);

}  // namespace player
