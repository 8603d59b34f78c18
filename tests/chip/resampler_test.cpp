// The resampler fed with known tones: flat passband to 18 kHz, images and aliases far down, and
// nothing from above the output band folding into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/portable_math.h"
#include "dsp/resampler.h"


namespace {

struct ToneResult {
  double gainDb;      // of the tone through the filter
  double residualDb;  // everything else in the output, against the input tone's power
  double outputDb;    // the whole output, against the input tone's power
};

// Feeds a sine of `frequency` Hz at the native rate clock / divider through the filter, and fits
// the output with a sine of the same frequency at the output rate.
ToneResult runTone(uint32_t clock, uint32_t divider, uint32_t outputRate, double frequency) {
  dsp::ResamplerFilter filter;
  EXPECT_TRUE(dsp::resamplerBuild(&filter, clock, divider, outputRate));
  const double nativeRate = static_cast<double>(clock) / divider, amplitude = 20000;
  const int inputCount = static_cast<int>(nativeRate);  // one second
  std::vector<int16_t> input(inputCount);
  for (int n = 0; n < inputCount; ++n)
    input[n] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * dsp::kPi * frequency * n / nativeRate)));
  std::vector<double> output;
  for (uint64_t frame = 0;; ++frame) {
    uint64_t position = frame * filter.stepNumerator;
    uint64_t newest = position / filter.stepDenominator, fraction = position % filter.stepDenominator;
    if (newest >= static_cast<uint64_t>(inputCount)) break;
    if (newest + 1 < static_cast<uint64_t>(filter.taps)) continue;
    const int16_t* oldest = input.data() + newest + 1 - filter.taps;
    int32_t left, right;
    dsp::resamplerDotStereo(oldest, oldest, dsp::resamplerPhase(filter, fraction), filter.taps, filter.coefficientBits, &left, &right);
    EXPECT_EQ(left, right);
    output.push_back(left);
  }
  dsp::resamplerFree(&filter);
  // Least-squares fit of a sin + b cos at the output rate.
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  const double step = 2 * dsp::kPi * frequency / outputRate;
  for (size_t j = 0; j < output.size(); ++j) {
    double s = std::sin(step * j), c = std::cos(step * j);
    ss += s * s, sc += s * c, cc += c * c, ys += output[j] * s, yc += output[j] * c;
  }
  double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double residual = 0, power = 0;
  for (size_t j = 0; j < output.size(); ++j) {
    double e = output[j] - a * std::sin(step * j) - b * std::cos(step * j);
    residual += e * e;
    power += output[j] * output[j];
  }
  double tonePower = amplitude * amplitude / 2;
  return {20 * std::log10(std::sqrt(a * a + b * b) / amplitude), 10 * std::log10(residual / output.size() / tonePower),
          10 * std::log10(power / output.size() / tonePower)};
}

}  // namespace

TEST(Resampler, PassbandIsFlatAndImagesAreFarDown) {
  struct Case {
    uint32_t divider, outputRate;
  } setups[] = {{72, 44100}, {72, 48000}, {36, 44100}, {24, 44100}};
  for (const Case& setup : setups) {
    double worstGain = 0, worstResidual = -1000;
    for (double frequency : {20.0, 1000.0, 5000.0, 10000.0, 15000.0, 17000.0, 18000.0}) {
      ToneResult r = runTone(3993600, setup.divider, setup.outputRate, frequency);
      worstGain = std::max(worstGain, std::fabs(r.gainDb));
      worstResidual = std::max(worstResidual, r.residualDb);
      EXPECT_NEAR(r.gainDb, 0, 0.1) << frequency << " Hz, divider " << setup.divider << ", " << setup.outputRate << " Hz";
      EXPECT_LT(r.residualDb, -70) << frequency << " Hz, divider " << setup.divider << ", " << setup.outputRate << " Hz";
    }
    std::printf("divider %u to %u Hz: passband within %.4f dB, images and aliases at %.1f dB or below\n",
                setup.divider, setup.outputRate, worstGain, worstResidual);
  }
}

TEST(Resampler, TonesAboveTheBandDoNotFoldIntoIt) {
  // At 44100 Hz these would alias to 17.9, 17.1 and 16.4 kHz.
  for (double frequency : {26200.0, 27000.0, 27700.0}) {
    ToneResult r = runTone(3993600, 72, 44100, frequency);
    std::printf("%.0f Hz at the native rate: %.1f dB in the 44100 Hz output\n", frequency, r.outputDb);
    EXPECT_LT(r.outputDb, -70) << frequency << " Hz";
  }
}

TEST(Resampler, EveryPhasePassesDcExactly) {
  dsp::ResamplerFilter filter;
  ASSERT_TRUE(dsp::resamplerBuild(&filter, 3993600, 72, 44100));
  EXPECT_EQ(filter.phases, 1323);  // 1664 native samples are exactly 1323 frames
  EXPECT_EQ(filter.stepNumerator, 1664u);
  for (int32_t phase = 0; phase < filter.phases; ++phase) {
    int32_t sum = 0;
    for (int32_t i = 0; i < filter.taps; ++i) sum += filter.coefficients[phase * filter.taps + i];
    ASSERT_EQ(sum, 1 << filter.coefficientBits) << "phase " << phase;
  }
  dsp::resamplerFree(&filter);
  EXPECT_FALSE(dsp::resamplerBuild(&filter, 3993600, 72, 0));
}

// The frame loop, whose vector code is its own, against dsp::resamplerDotStereo frame by frame: every
// divider at output rates above and below the native rate, full-scale noise, the frames asked
// for in calls of several sizes, and a call that must stop before the end of the history.
TEST(Resampler, FrameLoopGivesTheDotProductOfEveryFrame) {
  std::vector<int16_t> left(20000), right(left.size());
  uint32_t noise = 1;
  for (size_t i = 0; i < left.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    left[i] = static_cast<int16_t>(noise >> 16);
    right[i] = static_cast<int16_t>(i % 97 == 0 ? -32768 : (noise & 0xFFFF) - 32768);
  }
  const int64_t end = static_cast<int64_t>(left.size());
  for (uint32_t divider : {72u, 36u, 24u}) {
    for (uint32_t rate : {44100u, 48000u, 22050u, 96000u, 192000u}) {
      SCOPED_TRACE(testing::Message() << "divider " << divider << ", " << rate << " Hz");
      dsp::ResamplerFilter filter;
      ASSERT_TRUE(dsp::resamplerBuild(&filter, 3993600, divider, rate));
      const dsp::ResamplerStep step{filter.stepNumerator / filter.stepDenominator,
                               filter.stepNumerator % filter.stepDenominator, filter.stepDenominator};
      std::vector<int32_t> want, got;
      for (dsp::ResamplerCursor at{filter.taps - 1, 0}; at.newest < end; dsp::resamplerAdvance(step, &at)) {
        int32_t sampleLeft, sampleRight;
        const int16_t* oldest = left.data() + at.newest - filter.taps + 1;
        dsp::resamplerDotStereo(oldest, right.data() + (oldest - left.data()), dsp::resamplerPhase(filter, at.fraction), filter.taps,
                           filter.coefficientBits, &sampleLeft, &sampleRight);
        want.push_back(sampleLeft + 3);  // the loop adds to what is in the buffer
        want.push_back(sampleRight - 5);
      }
      dsp::ResamplerCursor cursor{filter.taps - 1, 0};
      const int32_t sizes[] = {1, 2, 7, 300, 1323, 4096};
      for (size_t call = 0; cursor.newest < end; ++call) {
        const int32_t size = sizes[call % 6];
        std::vector<int32_t> frames(2 * size);
        for (int32_t i = 0; i < size; ++i) frames[2 * i] = 3, frames[2 * i + 1] = -5;
        const int32_t made = dsp::resamplerAddFrames(filter, step, left.data(), right.data(), end, &cursor, frames.data(), size);
        ASSERT_TRUE(made == size || cursor.newest >= end) << "stopped early in call " << call;
        got.insert(got.end(), frames.begin(), frames.begin() + 2 * made);
      }
      EXPECT_EQ(got, want);
      dsp::resamplerFree(&filter);
    }
  }
}

// The cursor's 32 bits at the bounds of a step: a denominator of exactly 2^31 (the fraction and
// the remainder both just below it) keeps frame for frame the time that 64-bit arithmetic
// gives, and the frame loop the dot product at it; a denominator past it, or a step of 2^30
// native samples a frame, is refused.
TEST(Resampler, CursorKeepsExactTimeAtTheBoundsOfAStep) {
  dsp::ResamplerFilter filter;
  // 3993601 is odd: 32768 x 65536 = 2^31 stays the denominator.
  ASSERT_TRUE(dsp::resamplerBuild(&filter, 3993601, 32768, 65536));
  ASSERT_EQ(filter.stepDenominator, dsp::kResamplerMaxStepDenominator);
  const dsp::ResamplerStep step{filter.stepNumerator / filter.stepDenominator,
                                filter.stepNumerator % filter.stepDenominator, filter.stepDenominator};
  std::vector<int16_t> left(4000), right(left.size());
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<int16_t>(i * 7919 % 65536 - 32768);
    right[i] = static_cast<int16_t>(32767 - static_cast<int>(i * 104729 % 65536));
  }
  const ptrdiff_t first = filter.taps - 1, end = static_cast<ptrdiff_t>(left.size());
  dsp::ResamplerCursor cursor{first, 0};
  std::vector<int32_t> got(2 * 600000);
  const int32_t made = dsp::resamplerAddFrames(filter, step, left.data(), right.data(), end, &cursor, got.data(), 600000);
  ASSERT_GT(made, 100000);
  uint32_t highest = 0;
  for (int32_t frame = 0; frame < made; ++frame) {
    const uint64_t position = uint64_t{static_cast<uint32_t>(frame)} * filter.stepNumerator;
    const uint32_t fraction = static_cast<uint32_t>(position % filter.stepDenominator);
    highest = std::max(highest, fraction);
    const int16_t* oldest = left.data() + position / filter.stepDenominator;  // newest = first + that
    int32_t wantLeft, wantRight;
    dsp::resamplerDotStereo(oldest, right.data() + (oldest - left.data()), dsp::resamplerPhase(filter, fraction),
                            filter.taps, filter.coefficientBits, &wantLeft, &wantRight);
    ASSERT_EQ(got[2 * frame], wantLeft) << "frame " << frame;
    ASSERT_EQ(got[2 * frame + 1], wantRight) << "frame " << frame;
  }
  EXPECT_GT(highest, dsp::kResamplerMaxStepDenominator - 4000000);  // the fraction came near its top
  const uint64_t framesMade = static_cast<uint64_t>(made);
  EXPECT_EQ(static_cast<uint64_t>(cursor.newest - first), framesMade * filter.stepNumerator / filter.stepDenominator);
  EXPECT_EQ(cursor.fraction, framesMade * filter.stepNumerator % filter.stepDenominator);
  dsp::resamplerFree(&filter);

  EXPECT_FALSE(dsp::resamplerPrepare(&filter, 3993601, 32768, 131072));  // a denominator of 2^32
  EXPECT_EQ(filter.stepDenominator, 0u);
  EXPECT_TRUE(dsp::resamplerPrepare(&filter, dsp::kResamplerMaxStep - 1, 1, 1));
  EXPECT_EQ(filter.stepNumerator, dsp::kResamplerMaxStep - 1);
  dsp::resamplerFree(&filter);
  EXPECT_FALSE(dsp::resamplerPrepare(&filter, dsp::kResamplerMaxStep, 1, 1));
}
