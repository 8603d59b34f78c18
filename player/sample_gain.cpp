// Scaling of a render's samples.
#include "player/sample_gain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace player {

namespace {

constexpr int kFactorBits = 32;
constexpr int64_t kUnity = int64_t(1) << kFactorBits;
constexpr int64_t kHalf = kUnity / 2;

}  // namespace

// Hundredths over 2000 are decibels over 20, the exponent of an amplitude ratio: 2000 gives a
// factor of 10. Zero takes kUnity exactly, which apply tests for.
SampleGain::SampleGain(int32_t hundredthsDb)
    : hundredths_(hundredthsDb),
      factor_(hundredthsDb == 0
                  ? kUnity
                  : std::llround(std::ldexp(std::pow(10.0, hundredthsDb / 2000.0), kFactorBits))) {}

void SampleGain::apply(int16_t* samples, size_t count) {
  if (factor_ == kUnity) return;
  for (size_t i = 0; i < count; ++i) {
    // At most 32768 x 10 x 2^32 in magnitude: well inside 64 bits.
    const int64_t scaled = int64_t(samples[i]) * factor_;
    // Rounding works on the magnitude because adding half to the signed value and shifting would
    // send halves upward: -2.5 becomes -3 here, not -2.
    const int64_t magnitude = (std::llabs(scaled) + kHalf) >> kFactorBits;
    const int64_t value = scaled < 0 ? -magnitude : magnitude;
    if (value > INT16_MAX || value < INT16_MIN) {
      ++clipped_;
      samples[i] = value > 0 ? INT16_MAX : INT16_MIN;
    } else {
      samples[i] = int16_t(value);
    }
  }
}

std::string gainText(int32_t hundredthsDb) {
  const int32_t magnitude = std::abs(hundredthsDb);
  char text[24];
  // The sign is printed apart because -50 / 100 is 0 and would lose it: -50 gives "-0.50 dB".
  std::snprintf(text, sizeof text, "%c%d.%02d dB", hundredthsDb < 0 ? '-' : '+', magnitude / 100,
                magnitude % 100);
  return text;
}

}  // namespace player
