// Rhythm block, playing synthesised samples: key-on and dump, the right instrument on the
// right side, total and instrument levels with the section and instrument volumes, the base
// level, silence without a kit, and the quality of playing a sample at its own rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ym2608/rhythm.h"
#include "ym2608/section_volume.h"

using namespace ym2608;

namespace {

constexpr double kNativeRate = 3993600.0 / 72;
constexpr uint32_t kRoughlyNative = 55467;

struct RhythmRig {
  std::vector<std::vector<int16_t>> data = std::vector<std::vector<int16_t>>(kRhythmInstruments);
  RhythmKit kit{};
  std::unique_ptr<Rhythm> rhythm = std::make_unique<Rhythm>();  // large: keep it off the stack
  // Six samples of constant value 1000 (i + 1), 4000 values long, near the native rate.
  RhythmRig() {
    for (int i = 0; i < kRhythmInstruments; ++i) setSample(i, std::vector<int16_t>(4000, int16_t(1000 * (i + 1))), kRoughlyNative);
    kit.loaded = true;
    rhythmReset(rhythm.get());
    rhythmSetNativeRate(rhythm.get(), 3993600, 72);
    attach();
    for (int i = 0; i < kRhythmInstruments; ++i) rhythmSetInstrumentVolume(rhythm.get(), i, 20);  // as the module does
    write(0x11, 63);
    for (int i = 0; i < kRhythmInstruments; ++i) write(uint8_t(0x18 + i), 0xC0 | 31);
  }
  void setSample(int i, std::vector<int16_t> samples, uint32_t rate) {
    data[i] = std::move(samples);
    kit.samples[i] = dsp::MonoSamples{data[i].data(), uint32_t(data[i].size()), rate};
  }
  std::vector<int16_t> rendered;
  // Attaches the kit with all the memory for rendered values it can use.
  void attach() {
    rhythmAttachKit(rhythm.get(), &kit);
    rendered.assign(rhythmRenderRoom(rhythm.get()), 0);
    rhythmAttachRenderMemory(rhythm.get(), rendered.data(), uint32_t(rendered.size()));
  }
  void write(uint8_t reg, uint8_t value) { rhythmWrite(rhythm.get(), reg, value); }
  std::vector<int32_t> render(int frames) {
    std::vector<int32_t> stereo(2 * frames);
    rhythmMix(rhythm.get(), stereo.data(), frames);
    return stereo;
  }
  // The value in the steady middle of a key-on of instrument i: left and right.
  std::pair<int32_t, int32_t> steadyLevel(int i) {
    write(0x10, uint8_t(1 << i));
    std::vector<int32_t> out = render(2000);
    return {out[2 * 1000], out[2 * 1000 + 1]};
  }
};

TEST(Rhythm, KeyOnPlaysTheRightInstrumentOnTheRightSides) {
  struct Case {
    int instrument;
    uint8_t pan;
    bool left, right;
  } cases[] = {{0, 0xC0, true, true}, {1, 0x80, true, false}, {2, 0x40, false, true},
               {3, 0x00, false, false}, {4, 0xC0, true, true}, {5, 0x80, true, false}};
  for (const Case& c : cases) {
    RhythmRig rig;
    rig.write(uint8_t(0x18 + c.instrument), c.pan | 31);
    // Total level 63, instrument level 31, instrument amount 20: 8 steps below the sample, a half.
    int32_t expected = 1000 * (c.instrument + 1) / 2;
    auto level = rig.steadyLevel(c.instrument);
    EXPECT_EQ(level.first, c.left ? expected : 0) << "instrument " << c.instrument;
    EXPECT_EQ(level.second, c.right ? expected : 0) << "instrument " << c.instrument;
  }
}

TEST(Rhythm, FullScaleSamplePeaksLevelWithFullAdpcmB) {
  RhythmRig rig;
  rig.setSample(0, std::vector<int16_t>(4000, 32767), kRoughlyNative);
  rig.setSample(1, std::vector<int16_t>(4000, -32768), kRoughlyNative);
  rig.attach();
  EXPECT_EQ(rig.steadyLevel(0).first, 16383);
  rig.write(0x10, 0x81);
  EXPECT_EQ(rig.steadyLevel(1).first, -16384);
}

TEST(Rhythm, LevelsAndVolumesAddInThreeQuarterDecibelSteps) {
  struct Case {
    int totalLevel, instrumentLevel;
    int32_t sectionAmount, instrumentAmount;  // louder when positive
    double decibels;  // against total level 63, instrument level 31, amounts 0 and 20
  } cases[] = {
      {63, 31, 0, 20, 0},      {62, 31, 0, 20, -0.75},  {55, 31, 0, 20, -6},
      {63, 23, 0, 20, -6},     {47, 15, 0, 20, -24},    {0, 31, 0, 20, -47.25}, {63, 0, 0, 20, -23.25},
      {63, 31, -1, 20, 0},     {63, 31, -2, 20, -0.75}, {63, 31, -10, 20, -4.5},
      {63, 31, 20, 20, 9.75},  {63, 31, 100, 20, 9.75}, {63, 31, 0, 0, -9.75},
      {63, 31, 0, 100, 0},     {63, 31, 0, -30, -24.75},
  };
  for (const Case& c : cases) {
    RhythmRig rig;
    rig.setSample(0, std::vector<int16_t>(4000, 32767), kRoughlyNative);
    rig.attach();
    rig.write(0x11, uint8_t(c.totalLevel));
    rig.write(0x18, uint8_t(0xC0 | c.instrumentLevel));
    rhythmSetTotalVolume(rig.rhythm.get(), c.sectionAmount);
    rhythmSetInstrumentVolume(rig.rhythm.get(), 0, c.instrumentAmount);
    double measured = 20 * std::log10(rig.steadyLevel(0).first / 16383.0);
    EXPECT_NEAR(measured, c.decibels, 0.02 + std::abs(c.decibels) / 100)
        << "TL " << c.totalLevel << " IL " << c.instrumentLevel << " amounts " << c.sectionAmount << "/"
        << c.instrumentAmount;
  }
}

TEST(Rhythm, SectionSilentFrom128StepsOn) {
  // The loudest negative sample, so that even 127 steps leave a trace in the output.
  for (int32_t amount : {-191, -192, -100000}) {
    RhythmRig rig;
    rig.setSample(0, std::vector<int16_t>(4000, -32768), kRoughlyNative);
    rig.attach();
    rhythmSetTotalVolume(rig.rhythm.get(), amount);
    EXPECT_EQ(rig.steadyLevel(0).first, amount == -191 ? -1 : 0) << amount;
  }
  RhythmRig rig;
  rhythmSetInstrumentVolume(rig.rhythm.get(), 2, -192);
  EXPECT_EQ(rig.steadyLevel(2).first, 0);
  EXPECT_NE(rig.steadyLevel(3).first, 0);
}

TEST(Rhythm, DumpStopsOnlyTheNamedInstrumentsAndSamplesPlayOnce) {
  RhythmRig rig;
  rig.write(0x10, 0x03);  // bass and snare drum
  rig.render(100);
  rig.write(0x10, 0x81);  // dump the bass drum
  std::vector<int32_t> out = rig.render(100);
  EXPECT_EQ(out[2 * 50], 1000);  // the snare drum alone
  rig.write(0x10, 0x02);  // a key-on while playing restarts
  EXPECT_EQ(rig.rhythm->voices[1].position, 0u);
  // 4000 values at the native rate: over after about 4000 samples.
  out = rig.render(4100);
  EXPECT_EQ(out[2 * 3990], 1000);
  EXPECT_EQ(out[2 * 4050], 0);
  EXPECT_FALSE(rig.rhythm->voices[1].playing);
  rhythmReset(rig.rhythm.get());
  rig.write(0x11, 63);
  rig.write(0x18, 0xDF);
  EXPECT_EQ(rig.steadyLevel(0).first, 500);  // the kit and volumes survive a reset
}

TEST(Rhythm, SilentWithoutALoadedKit) {
  RhythmRig rig;
  rig.kit.loaded = false;
  rig.attach();
  EXPECT_EQ(rig.steadyLevel(0).first, 0);
  rhythmAttachKit(rig.rhythm.get(), nullptr);
  EXPECT_EQ(rig.steadyLevel(0).first, 0);
  Rhythm* fresh = new Rhythm{};
  rhythmReset(fresh);
  rhythmWrite(fresh, 0x10, 0x3F);  // no kit, no native rate yet
  std::vector<int32_t> out(200);
  rhythmMix(fresh, out.data(), 100);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int32_t v) { return v == 0; }));
  delete fresh;
}

std::vector<int16_t> sine(double frequency, double rate, int length, double amplitude) {
  std::vector<int16_t> out(length);
  for (int i = 0; i < length; ++i) out[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
  return out;
}

// Plays a sine sample and returns the SNR of the steady part against the ideal sine at the
// native rate, and the output's length in native samples.
std::pair<double, int> playSine(double frequency, uint32_t rate, int length) {
  RhythmRig rig;
  rig.setSample(0, sine(frequency, rate, length, 16000), rate);
  rig.attach();
  rig.write(0x10, 0x01);
  std::vector<int32_t> out = rig.render(int(length * kNativeRate / rate) + 100);
  int last = int(out.size() / 2) - 1;
  while (last > 0 && out[2 * last] == 0) --last;
  double signal = 0, noise = 0;
  for (int n = 200; n < last - 200; ++n) {
    double ideal = 8000 * std::sin(2 * M_PI * frequency * n / kNativeRate);  // half level
    signal += ideal * ideal;
    noise += (out[2 * n] - ideal) * (out[2 * n] - ideal);
  }
  return {10 * std::log10(signal / noise), last + 1};
}

TEST(Rhythm, SamplesPlayAtTheirOwnRateResampledCleanly) {
  struct Case {
    double frequency;
    uint32_t rate;
    double minimumSnr;
  } cases[] = {{1000, 22050, 60}, {440, 44100, 60}, {5000, 44100, 50}, {1000, 96000, 60}, {1000, 8000, 50}};
  for (const Case& c : cases) {
    const int length = int(c.rate / 4);  // a quarter second
    auto result = playSine(c.frequency, c.rate, length);
    std::printf("  %5.0f Hz at %5u Hz: SNR %.1f dB\n", c.frequency, c.rate, result.first);
    EXPECT_GT(result.first, c.minimumSnr) << c.frequency << " Hz at " << c.rate;
    EXPECT_NEAR(result.second, kNativeRate / 4, 10) << c.rate;
  }
}

TEST(Rhythm, ContentAboveTheNativeNyquistIsFilteredOut) {
  RhythmRig rig;
  rig.setSample(0, sine(40000, 192000, 48000, 16000), 192000);
  rig.attach();
  rig.write(0x10, 0x01);
  std::vector<int32_t> out = rig.render(10000);
  double energy = 0;
  for (int n = 1000; n < 9000; ++n) energy += double(out[2 * n]) * out[2 * n];
  double rms = std::sqrt(energy / 8000), unfiltered = 8000 / std::sqrt(2.0);
  EXPECT_LT(20 * std::log10(rms / unfiltered), -30);
}

// The block worked one native sample at a time, the plain way: every sounding voice moves on by
// its step, ends at the first position past its sample's end, and takes the kernel's value
// there. The block mixes each voice in stretches; its output must be this model's, to the bit.
struct RhythmModel {
  bool playing[kRhythmInstruments] = {};
  uint64_t position[kRhythmInstruments] = {};
  std::unique_ptr<dsp::SampleKernel[]> kernels = std::make_unique<dsp::SampleKernel[]>(kRhythmInstruments);

  void prepare(const RhythmKit& kit, double nativeRate) {
    for (int i = 0; i < kRhythmInstruments; ++i) dsp::buildSampleKernel(&kernels[i], kit.samples[i].rate, nativeRate);
  }
  void write(uint8_t keys) {
    for (int i = 0; i < kRhythmInstruments; ++i) {
      if (!(keys >> i & 1)) continue;
      playing[i] = !(keys & 0x80);
      position[i] = 0;
    }
  }
  // Levels as the rig sets them: total level 63, instrument amount 20, and instrument level
  // `levels[i]`, pan `pans[i]`.
  std::vector<int32_t> render(const Rhythm& block, const RhythmKit& kit, const uint8_t* levels,
                              const uint8_t* pans, int frames) {
    std::vector<int32_t> stereo(2 * frames);
    for (int i = 0; i < kRhythmInstruments; ++i) {
      const dsp::MonoSamples& sample = kit.samples[i];
      const StepGain gain = stepGain((31 - levels[i]) - 13 + kRhythmBaseSteps);
      for (int n = 0; n < frames && playing[i]; ++n) {
        const uint32_t index = uint32_t(position[i] >> 32);
        if (index >= sample.length) {
          playing[i] = false;
          break;
        }
        const uint32_t phase = uint32_t(position[i] >> 24) & 255;
        const int32_t value = applyStepGain(dsp::sampleKernelAt(kernels[i], sample.data, sample.length, index, phase), gain);
        if (pans[i] & 0x80) stereo[2 * n] += value;
        if (pans[i] & 0x40) stereo[2 * n + 1] += value;
        position[i] += block.steps[i];
      }
    }
    return stereo;
  }
};

TEST(Rhythm, StretchesGiveEverySampleOfMixingOneByOne) {
  // Rates below, at and above the native rate (kernels of 16 to 32 taps, shared where the rates
  // agree), samples shorter than a kernel, and full-scale noise for the rounding.
  const struct {
    uint32_t rate, length;
  } samples[kRhythmInstruments] = {{44100, 5000}, {8000, 20}, {96000, 3}, {192000, 700}, {55467, 1}, {44100, 300}};
  uint32_t seed = 2608;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  RhythmRig rig;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    std::vector<int16_t> noise(samples[i].length);
    for (int16_t& value : noise) value = int16_t(next(65536) - 32768);
    rig.setSample(i, noise, samples[i].rate);
  }
  rig.attach();
  RhythmModel model;
  model.prepare(rig.kit, kNativeRate);
  uint8_t levels[kRhythmInstruments], pans[kRhythmInstruments];
  for (int i = 0; i < kRhythmInstruments; ++i) {
    levels[i] = uint8_t(next(32));
    pans[i] = uint8_t(next(4) << 6);
    rig.write(uint8_t(0x18 + i), uint8_t(pans[i] | levels[i]));
  }
  for (int event = 0; event < 400; ++event) {
    if (event % 97 == 50) {  // the prescaler moves the native rate under sounding voices
      const uint32_t divider = event % 2 ? 36 : 72;
      rhythmSetNativeRate(rig.rhythm.get(), 3993600, divider);
      model.prepare(rig.kit, 3993600.0 / divider);
    }
    const uint8_t keys = uint8_t(next(64) | (next(4) == 0 ? 0x80 : 0));
    rig.write(0x10, keys);
    model.write(keys);
    const int frames = 1 + int(next(next(4) ? 300 : 6000));
    ASSERT_EQ(rig.render(frames), model.render(*rig.rhythm, rig.kit, levels, pans, frames)) << "event " << event;
  }
}

TEST(Rhythm, ChunkedMixingMatchesOneMix) {
  RhythmRig whole, chunked;
  for (RhythmRig* rig : {&whole, &chunked}) {
    rig->setSample(4, sine(300, 16000, 3000, 12000), 16000);
    rig->attach();
    rig->write(0x10, 0x10);
  }
  std::vector<int32_t> expected = whole.render(12000), got;
  for (int size : {1, 7, 100, 555, 3, 11337}) {
    std::vector<int32_t> part = chunked.render(size);
    got.insert(got.end(), part.begin(), part.end());
  }
  got.resize(expected.size());
  EXPECT_EQ(got, expected);
}

}  // namespace
