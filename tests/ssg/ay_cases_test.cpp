// The four AY-3-8910 cases played through the SSG core on its AY variant, one sample per counter
// tick, and measured against their INDEX rows: tone pitches by edge counting, noise shift rates
// by the grid the output's changes fall on, the 16-level volume ladder against the level table
// the rows point to, and the envelope's ramps (steps, step length, shapes) read from the level of
// the tone's high halves. Each figure is held to half a unit of the last digit its row gives. The
// same cases on the YM2149 variant give the 32-step figures of that generator, and the very
// samples the core gave before it had an AY variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "case_render.h"
#include "support/shared_data.h"
#include "support/signal_measures.h"

using ssg::Variant;

namespace {

std::string casePath(const std::string& name) { return sharedPath("reference-ay8910/cases/" + name + ".s98"); }

const char* variantName(Variant variant) { return variant == Variant::kAy38910 ? "AY-3-8910" : "YM2149"; }

// One sample per counter tick.
constexpr uint32_t kOneTickASample = 4;

SsgRender renderOrFail(const std::string& name, Variant variant, uint32_t ticksPerFour = kOneTickASample) {
  SsgRender render;
  EXPECT_TRUE(renderAyCase(casePath(name), variant, ticksPerFour, &render)) << name;
  return render;
}

// The samples from the start of one tick of the case to the start of another.
SampleSpan ticks(const SsgRender& render, uint64_t fromTick, uint64_t toTick) {
  const uint64_t from = render.tickSample(fromTick), to = render.tickSample(toTick);
  return {render.samples.data() + from, static_cast<size_t>(to - from)};
}

// The output of a lone channel at level 15: two thirds of the DAC's top amplitude.
constexpr int32_t kTopLevel = 10921;

enum class Measure {
  kPitch,           // Hz, from the rising edges of a lone tone
  kWhiteShiftRate,  // shifts a second of the noise, high about half the time
};

struct CaseFigure {
  const char* caseName;
  uint64_t fromTick, toTick;
  Measure measure;
  double expected;
  double tolerance;  // half a unit of the row's last digit
};

constexpr double kHundredths = 0.005, kUnits = 0.5;

// The writes of a case act at the first sample of their tick and the SSG's counters never
// reload on a write, so each stretch between writes lies on its own grid from its first sample.
constexpr CaseFigure kCaseFigures[] = {
    {"ay_tone_abc", 1, 31, Measure::kPitch, 440.40, kHundredths},
    {"ay_tone_abc", 31, 61, Measure::kPitch, 661.90, kHundredths},
    {"ay_tone_abc", 61, 91, Measure::kPitch, 880.79, kHundredths},
    // Tick 0 sets noise period 0 with channel A's noise on: it acts as period 1.
    {"ay_noise_periods", 0, 1, Measure::kWhiteShiftRate, 111861, kUnits},
    {"ay_noise_periods", 1, 26, Measure::kWhiteShiftRate, 111861, kUnits},
    {"ay_noise_periods", 26, 51, Measure::kWhiteShiftRate, 27965, kUnits},
    {"ay_noise_periods", 51, 76, Measure::kWhiteShiftRate, 13983, kUnits},
    {"ay_noise_periods", 76, 101, Measure::kWhiteShiftRate, 6991, kUnits},
    {"ay_noise_periods", 101, 126, Measure::kWhiteShiftRate, 3608, kUnits},
};

TEST(AyCases, PitchesAndNoiseRatesOfTheirRows) {
  REQUIRE_SHARED_DATA();
  std::string rendered;
  SsgRender render;
  for (const CaseFigure& figure : kCaseFigures) {
    if (rendered != figure.caseName) {
      render = renderOrFail(figure.caseName, Variant::kAy38910);
      rendered = figure.caseName;
    }
    const SampleSpan span = ticks(render, figure.fromTick, figure.toTick);
    SCOPED_TRACE(std::string(figure.caseName) + ", ticks " + std::to_string(figure.fromTick) + "-" +
                 std::to_string(figure.toTick));
    double measured = 0;
    if (figure.measure == Measure::kPitch) {
      measured = risingEdgePitch(span, render.sampleRate());
    } else {
      const size_t shift = samplesPerShift(span);
      measured = shift ? render.sampleRate() / static_cast<double>(shift) : 0;
      EXPECT_GT(shareAboveZero(span), 0.25) << "noise, not stuck low";
      EXPECT_LT(shareAboveZero(span), 0.75) << "noise, not stuck high";
    }
    EXPECT_NEAR(measured, figure.expected, figure.tolerance);
    std::printf("%-16s ticks %3llu-%3llu %-9s %11.3f (row %.2f)\n", figure.caseName,
                static_cast<unsigned long long>(figure.fromTick), static_cast<unsigned long long>(figure.toTick),
                figure.measure == Measure::kPitch ? "pitch Hz" : "shifts/s", measured, figure.expected);
  }
}

// The last part of ay_tone_abc plays all three tones at volume 15: each keeps its pitch and its
// level in the sum, the fundamental of a 0 / top-level square being 2 / pi of that level.
TEST(AyCases, ThreeTonesSumWithEachAtItsLevel) {
  REQUIRE_SHARED_DATA();
  const SsgRender render = renderOrFail("ay_tone_abc", Variant::kAy38910);
  const SampleSpan sum = ticks(render, 91, 121);
  const double expected = 2 * kTopLevel / std::acos(-1.0);
  for (int period : {254, 169, 127}) {
    const double pitch = render.sampleRate() / (2.0 * period);
    const double amplitude = componentAmplitude(sum, pitch, render.sampleRate());
    EXPECT_NEAR(amplitude / expected, 1.0, 0.01) << pitch << " Hz";
    std::printf("sum: %.2f Hz at %.1f (a lone square's %.1f)\n", pitch, amplitude, expected);
  }
  EXPECT_LT(componentAmplitude(sum, 550.0, render.sampleRate()), 0.01 * expected) << "between the tones";
}

// ay_volume_0to15 steps tone A through volumes 0-15, 8 ticks each from tick 1. Measured over
// whole periods (508 samples), each volume's level against volume 15's is the measured table's
// (ay8910-facts.md, normalised to level 15), to 0.05 dB; so are the steps between them, about
// 2 dB at the top and uneven lower down; volume 0 is silence.
TEST(AyCases, VolumeLadderHasTheSixteenLevelsOfTheTable) {
  REQUIRE_SHARED_DATA();
  const double table[16] = {0,      0.0100, 0.0145, 0.0211, 0.0307, 0.0455, 0.0645, 0.1074,
                            0.1266, 0.2050, 0.2922, 0.3728, 0.4925, 0.6353, 0.8056, 1.0000};
  const SsgRender render = renderOrFail("ay_volume_0to15", Variant::kAy38910);
  constexpr size_t kPeriodSamples = 2 * 254;
  auto volumeLevel = [&](int volume) {
    const SampleSpan span = ticks(render, 1 + 8 * volume, 9 + 8 * volume);
    return acRms({span.samples, span.count / kPeriodSamples * kPeriodSamples});
  };
  const double top = volumeLevel(15);
  EXPECT_NEAR(top, kTopLevel / 2.0, 0.5) << "a 0 / top-level square, as loud as the YM2149's volume 15";
  EXPECT_EQ(volumeLevel(0), 0) << "volume 0 is silence";
  double below = 0;
  for (int volume = 1; volume < 16; ++volume) {
    const double decibels = 20 * std::log10(volumeLevel(volume) / top);
    const double row = 20 * std::log10(table[volume]);
    EXPECT_NEAR(decibels, row, 0.05) << "volume " << volume;
    if (volume > 1) {
      const double rowStep = row - 20 * std::log10(table[volume - 1]);
      EXPECT_NEAR(decibels - below, rowStep, 0.05) << "step to volume " << volume;
      std::printf("volume %2d: %8.3f dB, step %6.3f dB (table %8.3f dB, step %6.3f dB)\n", volume, decibels,
                  decibels - below, row, rowStep);
    } else {
      std::printf("volume %2d: %8.3f dB (table %8.3f dB)\n", volume, decibels, row);
    }
    below = decibels;
  }
}

// The envelope as the tone's high halves show it: ay_env_16steps gates tone A (period 254, its
// high halves 254 samples long) with the envelope's level, so every sample of a high half holds
// the level, 0 included, and every other sample is 0.
struct EnvelopeRun {
  int level;  // rank among the case's output values: 0 is silence
  size_t first, last;
};

class EnvelopeTrack {
 public:
  // The rising edge of the case's first high half sets the tone's phase.
  explicit EnvelopeTrack(const SsgRender& render) : render_(render) {
    const std::vector<int32_t>& s = render.samples;
    for (size_t i = 1; i < s.size() && phase_ == 0; ++i) {
      if (s[i - 1] == 0 && s[i] > 0) phase_ = i;
    }
    values_ = s;
    std::sort(values_.begin(), values_.end());
    values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
  }
  // The levels of the DAC that the case shows, silence included.
  int dacLevels() const { return static_cast<int>(values_.size()); }
  bool inHighHalf(size_t sample) const {
    return sample >= phase_ && (sample - phase_) % (2 * kHalfPeriod) < kHalfPeriod;
  }
  // The runs of equal level between two ticks, and whether every sample outside the high halves
  // is 0 (the tone's phase is right).
  std::vector<EnvelopeRun> runs(uint64_t fromTick, uint64_t toTick, bool* lowHalvesSilent) const {
    std::vector<EnvelopeRun> runs;
    *lowHalvesSilent = true;
    for (size_t i = render_.tickSample(fromTick); i < render_.tickSample(toTick); ++i) {
      const int32_t value = render_.samples[i];
      if (!inHighHalf(i)) {
        *lowHalvesSilent = *lowHalvesSilent && value == 0;
        continue;
      }
      const int level = static_cast<int>(std::lower_bound(values_.begin(), values_.end(), value) - values_.begin());
      if (runs.empty() || runs.back().level != level)
        runs.push_back({level, i, i});
      else
        runs.back().last = i;
    }
    return runs;
  }

 private:
  static constexpr size_t kHalfPeriod = 254;
  const SsgRender& render_;
  size_t phase_ = 0;
  std::vector<int32_t> values_;
};

// Samples per envelope step: every step falls on the grid of the envelope's period counter, so
// the greatest common divisor of the distances between the changes of level seen exactly (both
// sides in one high half). 0 with fewer than two.
size_t samplesPerStep(const std::vector<EnvelopeRun>& runs) {
  size_t divisor = 0, previous = 0, exact = 0;
  for (size_t k = 1; k < runs.size(); ++k) {
    if (runs[k].first != runs[k - 1].last + 1) continue;
    if (exact++ > 0) divisor = std::gcd(divisor, runs[k].first - previous);
    previous = runs[k].first;
  }
  return divisor;
}

// The runs of levels a shape walks, equal neighbours merged: its ramps in turn, rising (U) or
// falling (D), repeated; a shape that holds stops at the top after its first ramp.
std::vector<int> shapeRuns(const char* ramps, bool holdsTop, int levels, size_t count) {
  std::vector<int> runs;
  for (size_t ramp = 0; runs.size() < count; ++ramp) {
    const bool rising = ramps[ramp % std::char_traits<char>::length(ramps)] == 'U';
    for (int step = 0; step < levels; ++step) {
      const int level = rising ? step : levels - 1 - step;
      if (runs.empty() || runs.back() != level) runs.push_back(level);
    }
    if (holdsTop) break;
  }
  runs.resize(std::min(runs.size(), count));
  return runs;
}

struct ShapeSection {
  uint8_t shape;
  uint64_t fromTick, toTick;
  const char* ramps;
  bool holdsTop;
};

// Shapes 12, 14, 10 and 13, 40 ticks each from tick 1; envelope period 1024.
constexpr ShapeSection kShapeSections[] = {
    {12, 1, 41, "U", false},    // repeated rises
    {14, 41, 81, "UD", false},  // rise, fall
    {10, 81, 121, "DU", false}, // fall, rise
    {13, 121, 161, "U", true},  // rise, then hold at the top
};

struct EnvelopeFigures {
  Variant variant;
  int steps;         // per ramp: the DAC's levels, each walked once
  double stepMs;     // the row's 9.15 ms (a YM2149 at twice the clock: 4.58 ms in 32 steps)
  double rampMs;     // 256 x EP / clock: the same on both
};

constexpr EnvelopeFigures kEnvelopeFigures[] = {
    {Variant::kAy38910, 16, 9.15, 146.5},
    {Variant::kYm2149, 32, 4.58, 146.5},
};

TEST(AyCases, EnvelopeRampsOfEachVariant) {
  REQUIRE_SHARED_DATA();
  for (const EnvelopeFigures& figures : kEnvelopeFigures) {
    SCOPED_TRACE(variantName(figures.variant));
    const SsgRender render = renderOrFail("ay_env_16steps", figures.variant);
    const EnvelopeTrack track(render);
    EXPECT_EQ(track.dacLevels(), figures.steps) << "levels the envelope walks, silence included";
    for (const ShapeSection& section : kShapeSections) {
      SCOPED_TRACE("shape " + std::to_string(section.shape));
      bool lowHalvesSilent = false;
      const std::vector<EnvelopeRun> runs = track.runs(section.fromTick, section.toTick, &lowHalvesSilent);
      EXPECT_TRUE(lowHalvesSilent) << "the tone's phase";
      std::vector<int> levels;
      for (const EnvelopeRun& run : runs) levels.push_back(run.level);
      const std::vector<int> expected = shapeRuns(section.ramps, section.holdsTop, figures.steps, levels.size());
      EXPECT_EQ(levels, expected);
      // 400 ms of steps: at least two whole ramps, unless the shape holds after its first.
      EXPECT_GE(levels.size(), section.holdsTop ? size_t(figures.steps) : size_t(2 * figures.steps));
      const size_t stepSamples = samplesPerStep(runs);
      const double stepMs = 1000.0 * static_cast<double>(stepSamples) / render.sampleRate();
      const double rampMs = figures.steps * stepMs;
      EXPECT_NEAR(stepMs, figures.stepMs, 0.005);
      EXPECT_NEAR(rampMs, figures.rampMs, 0.05);
      std::printf("%-9s shape %2d: %zu runs, %d steps a ramp, a step %zu ticks = %.4f ms (row %.2f), ramp %.3f ms (row "
                  "%.1f)\n",
                  variantName(figures.variant), section.shape, levels.size(), figures.steps, stepSamples, stepMs,
                  figures.stepMs, rampMs, figures.rampMs);
    }
  }
}

// 64-bit FNV-1a over the samples' little-endian bytes.
uint64_t fingerprint(const std::vector<int32_t>& samples) {
  uint64_t hash = 14695981039346656037ull;
  for (int32_t sample : samples) {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= static_cast<uint8_t>(static_cast<uint32_t>(sample) >> (8 * byte));
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// The YM2149 variant is the generator as it was: the four cases' writes give, to the bit, what
// the core gave before it had variants, at one sample per tick and at the YM2608's 9 ticks per
// four samples (recorded from that core).
TEST(AyCases, Ym2149VariantGivesTheSamplesOfTheCoreBeforeVariants) {
  REQUIRE_SHARED_DATA();
  const struct {
    const char* caseName;
    uint32_t ticksPerFour;
    size_t samples;
    uint64_t fingerprint;
  } renders[] = {
      {"ay_tone_abc", 4, 279651, 0xd45dffb05daa5063},      {"ay_tone_abc", 9, 124289, 0xb166d310b5bab5ef},
      {"ay_volume_0to15", 4, 295312, 0x4b875ffaea689126},  {"ay_volume_0to15", 9, 131249, 0x3c283697d017a2cd},
      {"ay_env_16steps", 4, 369140, 0xfc6f8c01bd0dbf00},   {"ay_env_16steps", 9, 164062, 0x277ab5c6427771ac},
      {"ay_noise_periods", 4, 290837, 0x784fb5a3c7075d82}, {"ay_noise_periods", 9, 129261, 0x9aaf613e35f74f25},
  };
  for (const auto& expected : renders) {
    const SsgRender render = renderOrFail(expected.caseName, Variant::kYm2149, expected.ticksPerFour);
    EXPECT_EQ(render.samples.size(), expected.samples) << expected.caseName << " " << expected.ticksPerFour;
    EXPECT_EQ(fingerprint(render.samples), expected.fingerprint) << expected.caseName << " " << expected.ticksPerFour;
  }
}

}  // namespace
