// Karplus-Strong: the delay line is one period long; each output is the damped mean of the
// sample one period back and the one before it, which lowers the high partials faster than
// the low ones, as on a real string. The averaging adds half a sample of delay.
#include "pluck_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/saturate.h"
#include "pitch.h"


namespace compose {

namespace {
constexpr int32_t kPeak = 22000;     // peak of the excitation, leaving room for the decoder
constexpr int32_t kDamping = 65290;  // per period, out of 65536

uint32_t nextNoise(uint32_t* state) {
  *state = *state * 1103515245u + 12345u;
  return *state >> 16;
}
}  // namespace

PluckSample synthesisePluck(const SampleDef& definition) {
  const int period =
      std::max(2, static_cast<int>(std::lround(definition.rate / noteFrequency(definition.note))));
  const size_t length = static_cast<size_t>(definition.rate) * definition.lengthMs / 1000;

  std::vector<int32_t> line(period + 1);
  uint32_t seed = 0x2608;
  for (int32_t& value : line) value = static_cast<int32_t>(nextNoise(&seed)) - 32768;
  for (int pass = 0; pass < 8 - definition.bright; ++pass)
    for (int i = 0; i <= period; ++i) line[i] = (line[i] + line[(i + 1) % (period + 1)]) / 2;
  // The string keeps whatever mean its excitation has, so a noise burst with a bias would put a
  // steady offset under every note: take the burst's mean out first.
  int64_t total = 0;
  for (int32_t value : line) total += value;
  const int32_t mean = static_cast<int32_t>(total / static_cast<int64_t>(line.size()));
  for (int32_t& value : line) value -= mean;
  int32_t loudest = 1;
  for (int32_t value : line) loudest = std::max(loudest, std::abs(value));

  std::vector<int32_t> wave(std::max(length, line.size()));
  for (size_t i = 0; i < line.size(); ++i)
    wave[i] = static_cast<int32_t>(static_cast<int64_t>(line[i]) * kPeak / loudest);
  for (size_t i = line.size(); i < wave.size(); ++i)
    wave[i] = static_cast<int32_t>(
        (static_cast<int64_t>(wave[i - period] + wave[i - period - 1]) * kDamping) >> 17);

  PluckSample sample;
  sample.pcm.resize(length);
  const int64_t fadeLength = std::max<int64_t>(1, static_cast<int64_t>(length / 8));
  const size_t fadeStart = length - static_cast<size_t>(fadeLength);  // a short fade: no click
  for (size_t i = 0; i < length; ++i) {
    int64_t value = wave[i];
    if (i >= fadeStart) value = value * static_cast<int64_t>(length - i) / fadeLength;
    sample.pcm[i] = dsp::saturate16(value);
  }
  sample.baseFrequency = definition.rate / (period + 0.5);
  return sample;
}

}  // namespace compose
