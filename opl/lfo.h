// The two low-frequency oscillators every operator shares, both stepped once a sample from
// reset: the tremolo, a triangle in attenuation over 13 440 samples, and the vibrato, eight
// steps of 1024 samples each, read as an offset to the frequency word.
#pragma once
#include <cstdint>

namespace opl {

constexpr uint32_t kTremoloPeriod = 13440;

// The tremolo's attenuation at counter value `counter` (0 ... 13 439): up to 52 units
// (4.875 dB) at the deep setting, 13 (1.22 dB) at the shallow one.
inline uint32_t tremoloAttenuation(uint32_t counter, bool deep) {
  const uint32_t triangle = counter < kTremoloPeriod / 2 ? counter : kTremoloPeriod + 63 - counter;
  return deep ? triangle >> 7 : triangle >> 9;
}

// The vibrato step at sample `sample`: +-8 at the deep setting, +-4 at the shallow one.
inline int32_t vibratoStep(uint32_t sample, bool deep) {
  static constexpr int8_t kSteps[8] = {8, 4, 0, -4, -8, -4, 0, 4};
  const int32_t step = kSteps[(sample >> 10) & 7];
  return deep ? step : step >> 1;
}

}  // namespace opl
