// The six DCSG reference cases played through the core on both versions of the chip and
// measured against their INDEX rows: tone pitches and the latch / data split by edge counting,
// noise shift rates by the grid the output's changes fall on, periodic-noise pitches, the
// attenuation steps as level ratios, and periods 0 and 1. Each figure is held to half a unit of
// the last digit its row gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "case_render.h"
#include "sn76489/levels.h"
#include "support/shared_data.h"
#include "support/signal_measures.h"

using sn76489::Variant;

namespace {

std::string casePath(const std::string& name) { return sharedPath("reference-dcsg/cases/" + name + ".s98"); }

const char* variantName(Variant variant) {
  return variant == Variant::kSegaIntegrated ? "Sega 16-bit" : "discrete 15-bit";
}

constexpr Variant kVariants[] = {Variant::kSegaIntegrated, Variant::kTiDiscrete};

// A stretch of a case between two ticks of its writes, measured after a settling tick (enough
// for a counter already running, at most 1024 steps, to reload with a new period).
SampleSpan stretch(const DcsgRender& render, uint64_t fromTick, uint64_t toTick) {
  const uint64_t from = render.tickSample(fromTick + 1), to = render.tickSample(toTick);
  return {render.samples.data() + from, static_cast<size_t>(to - from)};
}

enum class Measure {
  kPitch,           // Hz, from the rising edges of a lone tone or a periodic-noise buzz
  kShiftRate,       // shifts a second of periodic noise
  kWhiteShiftRate,  // shifts a second of white noise, which is high far more often than the one
                    // step in 15 or 16 of periodic noise (less than half, within the first few
                    // hundred shifts after the seed's single bit)
  kSteadyFull,      // a channel held high: every sample at full level
};

enum Versions { kSega = 1, kDiscrete = 2, kBoth = 3 };

struct CaseFigure {
  const char* caseName;
  Versions versions;
  uint64_t fromTick, toTick;
  Measure measure;
  double expected;
  double tolerance;  // half a unit of the row's last digit
};

constexpr double kHundredths = 0.005, kTenths = 0.05, kUnits = 0.5;

constexpr CaseFigure kCaseFigures[] = {
    {"dcsg_tones", kBoth, 1, 31, Measure::kPitch, 440.40, kHundredths},
    {"dcsg_tones", kBoth, 31, 61, Measure::kPitch, 658.00, kHundredths},
    {"dcsg_tones", kBoth, 61, 91, Measure::kPitch, 880.79, kHundredths},
    {"dcsg_latch_data", kBoth, 0, 41, Measure::kPitch, 220.20, kHundredths},
    {"dcsg_latch_data", kBoth, 41, 81, Measure::kPitch, 219.33, kHundredths},
    {"dcsg_latch_data", kBoth, 81, 121, Measure::kPitch, 440.40, kHundredths},
    {"dcsg_noise_rates", kBoth, 1, 26, Measure::kWhiteShiftRate, 6991.3, kTenths},
    {"dcsg_noise_rates", kBoth, 26, 51, Measure::kWhiteShiftRate, 3495.6, kTenths},
    {"dcsg_noise_rates", kBoth, 51, 76, Measure::kWhiteShiftRate, 1747.8, kTenths},
    {"dcsg_noise_rates", kBoth, 76, 101, Measure::kShiftRate, 6991.3, kTenths},
    {"dcsg_noise_rates", kBoth, 101, 126, Measure::kShiftRate, 3495.6, kTenths},
    {"dcsg_noise_rates", kBoth, 126, 151, Measure::kShiftRate, 1747.8, kTenths},
    {"dcsg_noise_rates", kSega, 76, 101, Measure::kPitch, 436.96, kHundredths},
    {"dcsg_noise_rates", kSega, 101, 126, Measure::kPitch, 218.48, kHundredths},
    {"dcsg_noise_rates", kSega, 126, 151, Measure::kPitch, 109.24, kHundredths},
    {"dcsg_noise_rates", kDiscrete, 76, 101, Measure::kPitch, 466.09, kHundredths},
    {"dcsg_noise_rates", kDiscrete, 101, 126, Measure::kPitch, 233.04, kHundredths},
    {"dcsg_noise_rates", kDiscrete, 126, 151, Measure::kPitch, 116.52, kHundredths},
    {"dcsg_noise_tone3", kBoth, 0, 41, Measure::kShiftRate, 1747.8, kTenths},
    {"dcsg_noise_tone3", kBoth, 41, 81, Measure::kShiftRate, 3495.6, kTenths},
    {"dcsg_noise_tone3", kBoth, 81, 121, Measure::kWhiteShiftRate, 3495.6, kTenths},
    {"dcsg_noise_tone3", kSega, 0, 41, Measure::kPitch, 109.24, kHundredths},
    {"dcsg_noise_tone3", kSega, 41, 81, Measure::kPitch, 218.48, kHundredths},
    {"dcsg_noise_tone3", kDiscrete, 0, 41, Measure::kPitch, 116.52, kHundredths},
    {"dcsg_noise_tone3", kDiscrete, 41, 81, Measure::kPitch, 233.04, kHundredths},
    {"dcsg_period_0_1", kSega, 0, 31, Measure::kSteadyFull, 0, 0},
    {"dcsg_period_0_1", kSega, 31, 61, Measure::kSteadyFull, 0, 0},
    {"dcsg_period_0_1", kDiscrete, 0, 31, Measure::kPitch, 111861, kUnits},
    {"dcsg_period_0_1", kDiscrete, 31, 61, Measure::kPitch, 109.24, kHundredths},
    {"dcsg_period_0_1", kBoth, 61, 91, Measure::kPitch, 109.35, kHundredths},
};

bool allAtFullLevel(SampleSpan span) {
  for (size_t i = 0; i < span.count; ++i) {
    if (span.samples[i] != sn76489::kFullLevel) return false;
  }
  return span.count > 0;
}

void checkFigure(const CaseFigure& figure, const DcsgRender& render, Variant variant) {
  const SampleSpan span = stretch(render, figure.fromTick, figure.toTick);
  SCOPED_TRACE(std::string(figure.caseName) + ", ticks " + std::to_string(figure.fromTick) + "-" +
               std::to_string(figure.toTick) + ", " + variantName(variant));
  if (figure.measure == Measure::kSteadyFull) {
    EXPECT_TRUE(allAtFullLevel(span));
    std::printf("%-17s ticks %3llu-%3llu %-15s steady at %d: %s\n", figure.caseName,
                static_cast<unsigned long long>(figure.fromTick), static_cast<unsigned long long>(figure.toTick),
                variantName(variant), sn76489::kFullLevel, allAtFullLevel(span) ? "yes" : "no");
    return;
  }
  double measured = 0;
  if (figure.measure == Measure::kPitch) {
    measured = risingEdgePitch(span, render.nativeRate());
  } else {
    const size_t shift = samplesPerShift(span);
    measured = shift ? render.nativeRate() / static_cast<double>(shift) : 0;
  }
  if (figure.measure == Measure::kWhiteShiftRate) {
    EXPECT_GT(shareAboveZero(span), 0.25) << "white noise, not periodic";
    EXPECT_LT(shareAboveZero(span), 0.75) << "white noise, not stuck";
  }
  EXPECT_NEAR(measured, figure.expected, figure.tolerance);
  std::printf("%-17s ticks %3llu-%3llu %-15s %-10s %10.3f (row %.2f)\n", figure.caseName,
              static_cast<unsigned long long>(figure.fromTick), static_cast<unsigned long long>(figure.toTick),
              variantName(variant), figure.measure == Measure::kPitch ? "pitch Hz" : "shifts/s", measured,
              figure.expected);
}

TEST(Sn76489Cases, FiguresOfEveryRowOnBothVersions) {
  REQUIRE_SHARED_DATA();
  for (Variant variant : kVariants) {
    const Versions version = variant == Variant::kSegaIntegrated ? kSega : kDiscrete;
    std::string rendered;
    DcsgRender render;
    for (const CaseFigure& figure : kCaseFigures) {
      if (!(figure.versions & version)) continue;
      if (rendered != figure.caseName) {
        ASSERT_TRUE(renderDcsgCase(casePath(figure.caseName), variant, &render)) << figure.caseName;
        rendered = figure.caseName;
      }
      checkFigure(figure, render, variant);
    }
  }
}

// Tone 1 at 440.40 Hz steps through attenuations 0-15, 80 ms each from tick 1: measured over
// whole periods (508 samples), each step's level lies 2 dB under the one before, and 15 is
// silence.
TEST(Sn76489Cases, AttenuationFallsTwoDecibelsAStep) {
  REQUIRE_SHARED_DATA();
  DcsgRender render;
  ASSERT_TRUE(renderDcsgCase(casePath("dcsg_attenuation"), Variant::kSegaIntegrated, &render));
  constexpr size_t kPeriodSamples = 2 * 254;
  auto stepLevel = [&](int step) {
    const uint64_t from = render.tickSample(1 + 8 * step), to = render.tickSample(9 + 8 * step);
    const size_t count = static_cast<size_t>(to - from) / kPeriodSamples * kPeriodSamples;
    return acRms({render.samples.data() + from, count});
  };
  const double full = stepLevel(0);
  EXPECT_NEAR(full, sn76489::kFullLevel / 2.0, 0.5) << "a 0 / full-level square";
  for (int step = 1; step < 15; ++step) {
    const double decibels = 20 * std::log10(stepLevel(step) / full);
    EXPECT_NEAR(decibels, -2.0 * step, 0.05) << "attenuation " << step;
    std::printf("attenuation %2d: %8.3f dB (row %d dB)\n", step, decibels, -2 * step);
  }
  EXPECT_EQ(stepLevel(15), 0) << "attenuation 15 is silence";
}

// The last part of dcsg_tones plays all three tones: each keeps its pitch and its level in the
// sum, the fundamental of a 0 / full-level square being 2 / pi of its full level.
TEST(Sn76489Cases, ThreeTonesSumWithEachAtItsLevel) {
  REQUIRE_SHARED_DATA();
  DcsgRender render;
  ASSERT_TRUE(renderDcsgCase(casePath("dcsg_tones"), Variant::kSegaIntegrated, &render));
  const SampleSpan sum = stretch(render, 91, 121);
  const double expected = 2 * sn76489::kFullLevel / std::acos(-1.0);
  for (int period : {254, 170, 127}) {
    const double pitch = render.nativeRate() / (2.0 * period);
    const double amplitude = componentAmplitude(sum, pitch, render.nativeRate());
    EXPECT_NEAR(amplitude / expected, 1.0, 0.01) << pitch << " Hz";
    std::printf("sum: %.2f Hz at %.1f (a lone square's %.1f)\n", pitch, amplitude, expected);
  }
  EXPECT_LT(componentAmplitude(sum, 550.0, render.nativeRate()), 0.01 * expected) << "between the tones";
}

}  // namespace
