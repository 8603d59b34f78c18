// The SN76489 core on a four-channel song (three tones playing changing notes under a per-tick
// volume decay, and the noise switching between white, periodic and tone-3-clocked), one
// second of music per iteration at 3,579,545 Hz: the core alone at its native rate, and the core
// with the windowed-sinc resampling to 44.1 kHz that the module's output stage would add.
// "Time" is CPU per second of music; "per_channel_sample" is CPU time over the four channels'
// native samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sn76489/sn76489.h"
#include "dsp/resampler.h"

namespace {

constexpr uint32_t kClock = 3579545;
constexpr int kTicksPerSecond = 100;
constexpr int kNoteTicks = 12;

// A few octaves of periods (clock / (32 N) from about 110 to 880 Hz).
constexpr uint16_t kMelody[] = {1017, 678, 508, 427, 381, 339, 302, 254, 226, 190, 170, 151, 127};
constexpr int kMelodyNotes = sizeof(kMelody) / sizeof(kMelody[0]);
constexpr uint8_t kNoiseControls[] = {0x04, 0x05, 0x00, 0x07, 0x06, 0x03, 0x01};
constexpr int kNoiseControlCount = sizeof(kNoiseControls) / sizeof(kNoiseControls[0]);

// The song as a sound driver plays it: every tick each channel's attenuation, and a new note
// (latch and data bytes) every kNoteTicks, staggered between the channels.
struct DcsgSong {
  sn76489::Sn76489 chip{sn76489::Variant::kSegaIntegrated};
  uint64_t tick = 0;

  void writeTick() {
    for (int channel = 0; channel < sn76489::kChannels; ++channel) {
      const uint64_t sinceNote = (tick + 3 * channel) % kNoteTicks;
      const uint64_t note = (tick + 3 * channel) / kNoteTicks;
      const uint8_t latch = static_cast<uint8_t>(0x80 | channel << 5);
      if (sinceNote == 0 && channel < sn76489::kToneChannels) {
        const uint16_t period = kMelody[(note * (channel + 2) + channel) % kMelodyNotes];
        chip.write(0, 0, static_cast<uint8_t>(latch | (period & 0x0F)));
        chip.write(0, 0, static_cast<uint8_t>(period >> 4));
      } else if (sinceNote == 0) {
        chip.write(0, 0, static_cast<uint8_t>(latch | kNoiseControls[note % kNoiseControlCount]));
      }
      chip.write(0, 0, static_cast<uint8_t>(latch | 0x10 | std::min<uint64_t>(sinceNote, 14)));
    }
    ++tick;
  }

  // One second of music into `out`, tick by tick; returns the samples made.
  int playSecond(int32_t* out) {
    int made = 0;
    for (int i = 0; i < kTicksPerSecond; ++i) {
      const uint64_t end = (tick + 1) * kClock / (kTicksPerSecond * sn76489::kClockDivider);
      const uint64_t start = tick * kClock / (kTicksPerSecond * sn76489::kClockDivider);
      writeTick();
      chip.generate(out + made, static_cast<int>(end - start));
      made += static_cast<int>(end - start);
    }
    return made;
  }
};

constexpr int kMostSamplesPerSecond = kClock / sn76489::kClockDivider + 2;

void countChannelSamples(benchmark::State& state, int64_t samples) {
  state.counters["per_channel_sample"] = benchmark::Counter(
      static_cast<double>(samples * sn76489::kChannels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Also counts the native samples at which the output changes in the song's first second: what
// any way of band-limiting the output by its steps rather than by its samples would handle.
void BM_DcsgSongNative(benchmark::State& state) {
  DcsgSong song;
  std::vector<int32_t> out(kMostSamplesPerSecond);
  int64_t samples = 0;
  for (auto _ : state) {
    samples += song.playSecond(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  countChannelSamples(state, samples);
  DcsgSong first;
  const int count = first.playSecond(out.data());
  int steps = 0;
  for (int i = 1; i < count; ++i) steps += out[i] != out[i - 1];
  state.counters["output_steps_per_second"] = steps;
}
BENCHMARK(BM_DcsgSongNative)->Unit(benchmark::kMillisecond);

// The same song through the output resampler from clock / 16 to 44.1 kHz, the mono
// sum on both sides, as the output stage would run it: the native samples as 16-bit history
// behind the filter's taps, and every output frame a dot product of a row of taps with it.
void BM_DcsgSongResampled(benchmark::State& state) {
  dsp::ResamplerFilter filter;
  if (!dsp::resamplerBuild(&filter, kClock, sn76489::kClockDivider, 44100)) {
    state.SkipWithError("no memory for the filter");
    return;
  }
  const dsp::ResamplerStep step{filter.stepNumerator / filter.stepDenominator,
                                   filter.stepNumerator % filter.stepDenominator, filter.stepDenominator};
  DcsgSong song;
  const int history = filter.taps - 1;
  std::vector<int32_t> native(kMostSamplesPerSecond);
  std::vector<int16_t> samples16(history + kMostSamplesPerSecond, 0);
  std::vector<int32_t> frames(2 * 44101);
  dsp::ResamplerCursor cursor{history, 0};
  int64_t samples = 0, made = 0;
  for (auto _ : state) {
    const int count = song.playSecond(native.data());
    for (int i = 0; i < count; ++i) samples16[history + i] = static_cast<int16_t>(native[i]);
    std::fill(frames.begin(), frames.end(), 0);
    const int32_t framesMade = dsp::resamplerAddFrames(filter, step, samples16.data(), samples16.data(),
                                                          history + count, &cursor, frames.data(), 44101);
    benchmark::DoNotOptimize(frames.data());
    // The history's last taps move to its front, and the cursor with them.
    std::memmove(samples16.data(), samples16.data() + count, history * sizeof(int16_t));
    cursor.newest -= count;
    samples += count;
    made += framesMade;
  }
  countChannelSamples(state, samples);
  state.counters["taps"] = filter.taps;
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  dsp::resamplerFree(&filter);
}
BENCHMARK(BM_DcsgSongResampled)->Unit(benchmark::kMillisecond);

}  // namespace
