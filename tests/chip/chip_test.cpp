// The SoundChip through its calls: pitch through the whole path, exact carry-over between mix
// calls, reset, the FM volume as heard, interpolation off, and a chip that was never set up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "chip_render.h"
#include "support/shared_data.h"
#include "ym2608/sine_voice.h"
#include "ym2608/ym2608_chip.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

// Passed to writeSineVoice as its write callback, so a voice's register writes reach the same
// global chip as direct chipWrite calls.
void writeChip(uint32_t address, uint32_t data) { chipWrite(address, data); }

// A busy register state that reaches every part of the output path: FM with vibrato, the SSG.
void startBusyVoices() {
  // Bit 7 opens channels 4 to 6, which the second voice (index 4) needs to be heard.
  chipWrite(0x29, 0x9F);
  chipWrite(0x22, 0x08 | 6);
  writeSineVoice(writeChip, 0, 1100, 5);
  // 0xC7 sets both output sides and vibrato depth 7; the LFO switched on through 0x22 drives it.
  chipWrite(0xB4, 0xC7);
  writeSineVoice(writeChip, 4, 700, 3);
  chipWrite(0x28, keyAllOperators(0, true));
  chipWrite(0x28, keyAllOperators(4, true));
  chipWrite(0x00, 200);
  // Mixer bits are active low: 0x3E clears only bit 0, so tone A sounds without noise.
  chipWrite(0x07, 0x3E);
  chipWrite(0x08, 0x0F);
}

// `from` counts vector elements, not frames, so in interleaved stereo both sides count. It must be
// below the size, or the mean divides by zero.
double rms(const std::vector<int32_t>& samples, size_t from) {
  double sum = 0;
  for (size_t i = from; i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / (samples.size() - from));
}

// Frequency from the upward zero crossings (linearly interpolated) of samples [from, to).
double zeroCrossingFrequency(const std::vector<int32_t>& s, size_t from, size_t to, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // The sign change keeps the divisor positive. With s[9] = -300 and s[10] = 100, the crossing
      // lies at 9 + 300 / 400 = 9.75.
      double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 periods. With fewer than two the result is not finite, so the
  // callers' cent comparisons fail instead of passing by accident.
  return (crossings - 1) * rate / (last - first);
}

}  // namespace

TEST(SoundChip, SineCasePlaysTheFactsPitchWithinACent) {
  REQUIRE_SHARED_DATA();
  chip::chipInit(3993600, 44100, true, "");
  std::vector<int32_t> left = leftOf(replayS98IntoChip(sharedPath("reference/cases/fm_sine_alg7_op1.s98")));
  // The window measured below ends at sample 35280, so a shorter render must stop here before it
  // is indexed out of range.
  ASSERT_GT(left.size(), 36000u);
  // F-number 1024, block 4, MUL 1: 1024 * 2^3 * (3993600 / 72) / 2^20 Hz.
  const double expected = 1024.0 * 8 * (3993600.0 / 72) / (1 << 20);
  double measured = zeroCrossingFrequency(left, 4410, 35280, 44100);  // 0.1 s to 0.8 s: the note held
  std::printf("sine case at 44100 Hz: %.4f Hz, expected %.4f Hz (%+.4f cent)\n", measured, expected,
              1200 * std::log2(measured / expected));
  EXPECT_LT(std::fabs(1200 * std::log2(measured / expected)), 1.0) << measured << " Hz";
}

TEST(SoundChip, OtherOutputRatesKeepThePitch) {
  // 433.33 Hz, whatever the output rate; one cent of it is about 0.25 Hz.
  const double expected = 1024.0 * 8 * (3993600.0 / 72) / (1 << 20);
  // The native rate is 3993600 / 72 = 55466.67 Hz, so 96000 has to be upsampled and the others
  // downsampled.
  for (uint32_t rate : {8000u, 22050u, 48000u, 96000u}) {
    chip::chipInit(3993600, rate, true, "");
    writeSineVoice(writeChip, 0, 1024, 4);
    chipWrite(0x28, keyAllOperators(0, true));
    std::vector<int32_t> left = leftOf(mixFrames(static_cast<int32_t>(rate)));
    double measured = zeroCrossingFrequency(left, rate / 10, rate, rate);
    EXPECT_LT(std::fabs(1200 * std::log2(measured / expected)), 1.0) << rate << " Hz output: " << measured << " Hz";
  }
}

TEST(SoundChip, MixCallsCarryTheFractionalPositionExactly) {
  // Each list adds up to 44100 frames, so only the places where the calls are cut differ.
  struct Split {
    const char* name;
    std::vector<int32_t> calls;
  } splits[] = {
      {"one call", {44100}},
      {"100 x 441", std::vector<int32_t>(100, 441)},
      {"uneven", {1, 2, 3, 1320, 5000, 7, 17767, 1, 20000 - 1}},
  };
  std::vector<int32_t> first;
  for (const Split& split : splits) {
    chip::chipInit(3993600, 44100, true, "");
    startBusyVoices();
    std::vector<int32_t> out;
    for (int32_t frames : split.calls) {
      std::vector<int32_t> part = mixFrames(frames);
      out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), 2 * 44100u) << split.name;
    if (first.empty()) first = out;
    EXPECT_EQ(out, first) << split.name;
  }
  // Equal outputs would prove nothing if they were all silent.
  EXPECT_GT(rms(first, 0), 1000);
}

TEST(SoundChip, ResetSilencesAndRewindsButKeepsVolumesAndRate) {
  chip::chipInit(3993600, 44100, true, "");
  chip::chipSetFmVolume(-10);
  startBusyVoices();
  std::vector<int32_t> firstRun = mixFrames(8820);
  chipReset();
  EXPECT_EQ(rms(mixFrames(4410), 0), 0);  // no voice sounds
  // The silent frames just mixed moved the chip's position on, so it is rewound again before the
  // comparison with the first run.
  chipReset();
  startBusyVoices();
  EXPECT_EQ(mixFrames(8820), firstRun);  // same volume, rate, filter state and timing as before

  // After a reset register 0x29 holds 0x1F: channel 5 stays silent until bit 7 is set.
  chipReset();
  writeSineVoice(writeChip, 4, 1024, 4);
  chipWrite(0x28, keyAllOperators(4, true));
  EXPECT_EQ(rms(mixFrames(4410), 0), 0);
  // No new key-on follows: the voice and key written while the channel was shut off must take
  // effect once bit 7 is set.
  chipWrite(0x29, 0x9F);
  EXPECT_GT(rms(mixFrames(4410), 441), 1000);
}

TEST(SoundChip, FmVolumeChangesTheHeardLevel) {
  auto toneLevel = [](int32_t amount) {
    chip::chipInit(3993600, 44100, true, "");
    chip::chipSetFmVolume(amount);
    writeSineVoice(writeChip, 0, 1024, 4);
    chipWrite(0x28, keyAllOperators(0, true));
    return rms(leftOf(mixFrames(44100)), 441);
  };
  const double unity = toneLevel(0);
  ASSERT_GT(unity, 2800);  // 4084 / sqrt(2)
  struct Case {
    // Amounts are half-decibel steps that stop rising at 20: -10 gives -5 dB, while 20 and 40 both
    // give +10 dB.
    int32_t amount;
    double db;
  } cases[] = {{-10, -5}, {10, 5}, {20, 10}, {40, 10}, {-40, -20}};
  for (const Case& c : cases)
    EXPECT_NEAR(20 * std::log10(toneLevel(c.amount) / unity), c.db, 0.01) << "amount " << c.amount;
  // From -169 down the tone must be exactly zero, not merely the -84.5 dB that half-decibel steps
  // would give.
  for (int32_t amount : {-169, -192, -5000}) EXPECT_EQ(toneLevel(amount), 0) << "amount " << amount;
}

TEST(SoundChip, WithoutInterpolationEachFrameTakesTheLatestNativeSample) {
  chip::chipInit(3993600, 44100, false, "");
  // A bare core gets the same writes as the SoundChip, so its native samples serve as the
  // reference.
  auto core = std::make_unique<Ym2608Chip>();
  dsp::SoundDevice* native = core->device();
  auto both = [native](uint32_t address, uint32_t data) {
    chipWrite(address, data);
    // The address splits into bank and register: 0x1B4 becomes bank 1, register 0xB4.
    native->write(native, address >> 8, address & 0xFF, static_cast<uint8_t>(data));
  };
  writeSineVoice(both, 0, 1000, 5);
  both(0x28, keyAllOperators(0, true));
  // 55466.67 / 44100 reduces to 1664 / 1323, so 1323 output frames span exactly 1664 native ones.
  std::vector<int32_t> frames = mixFrames(1323 * 4);
  std::vector<int32_t> digital(2 * 1664 * 4), ssg(1664 * 4);
  core->generateNative(digital.data(), ssg.data(), 1664 * 4);
  // The integer division picks the latest native sample: frame 3 takes 3 (4992 / 1323) and frame 4
  // takes 5 (6656 / 1323), skipping native sample 4. The factor 2 selects the left side.
  for (int64_t j = 0; j < 1323 * 4; ++j) ASSERT_EQ(frames[2 * j], digital[2 * (j * 1664 / 1323)]) << "frame " << j;
}

TEST(SoundChip, BadSetUpLeavesTheChipSilentAndTheBufferUntouched) {
  // The first pass has a valid clock with rate 0, the second a valid rate with clock 0.
  for (uint32_t rate : {0u, 44100u}) {
    chip::chipInit(rate == 0 ? 3993600 : 0, rate, true, "");
    startBusyVoices();
    // The fill value 7 shows up any write, even one of silence.
    std::vector<int32_t> buffer(2 * 441, 7);
    chipMix(buffer.data(), 441);
    chipMix(nullptr, 441);
    chipMix(buffer.data(), -5);
    EXPECT_EQ(buffer, std::vector<int32_t>(2 * 441, 7));
  }
}
