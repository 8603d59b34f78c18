// The YM2413 core at its native rate on a generated song with rhythm: six melody channels on
// built-in instruments, with vibrato and tremolo among them, changing notes every eighth of a
// second, and the five drums in a two-bar pattern. Prints the CPU time per second of music and
// per channel-sample (nine channel slots a sample: six melody channels and the three that carry
// the drums), in seconds with their SI prefix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ym2413/ym2413.h"

namespace {

constexpr uint32_t kClock = 3579545;
constexpr double kNativeRate = double(kClock) / ym2413::kClockDivider;
constexpr int kStepFrames = 6215;  // an eighth of a second
constexpr int kSteps = 16;
constexpr int kMelodyChannels = 6;

struct TimedWrite {
  int frame;
  uint8_t reg, data;
};

// Two bars of eighth notes: each melody channel plays a new note on every step, keyed off for
// the step's last eighth, and the drums hit on their beats and are released half-way.
std::vector<TimedWrite> songProgram() {
  static const uint16_t kScale[8] = {172, 193, 217, 230, 258, 290, 325, 344};
  static const uint8_t kDrums[kSteps] = {0x11, 0x01, 0x09, 0x05, 0x11, 0x01, 0x09, 0x03,
                                         0x11, 0x11, 0x09, 0x05, 0x11, 0x05, 0x0D, 0x03};
  std::vector<TimedWrite> writes;
  writes.push_back({0, 0x0E, 0x20});
  for (int ch = 0; ch < 3; ++ch) {
    writes.push_back({0, uint8_t(0x16 + ch), 0xC0});
    writes.push_back({0, uint8_t(0x26 + ch), 0x05});
  }
  writes.push_back({0, 0x36, 0x02});
  writes.push_back({0, 0x37, 0x22});
  writes.push_back({0, 0x38, 0x22});
  for (int step = 0; step < kSteps; ++step) {
    const int start = step * kStepFrames;
    for (int ch = 0; ch < kMelodyChannels; ++ch) {
      const uint16_t fnum = kScale[(step * (ch + 1) + 2 * ch) % 8];
      const uint8_t block = uint8_t(3 + ch % 3);
      // Instruments 1, 4, 9, 10, 12 and 12: violin and flute carry vibrato, the vibraphone tremolo.
      static const uint8_t kInstruments[kMelodyChannels] = {1, 4, 9, 10, 12, 12};
      writes.push_back({start, uint8_t(0x30 + ch), uint8_t(kInstruments[ch] << 4 | ch)});
      writes.push_back({start, uint8_t(0x10 + ch), uint8_t(fnum & 0xFF)});
      writes.push_back({start, uint8_t(0x20 + ch), uint8_t(0x10 | block << 1 | fnum >> 8)});
      writes.push_back({start + 7 * kStepFrames / 8, uint8_t(0x20 + ch), uint8_t(block << 1 | fnum >> 8)});
    }
    writes.push_back({start, 0x0E, uint8_t(0x20 | kDrums[step])});
    writes.push_back({start + kStepFrames / 2, 0x0E, 0x20});
  }
  // In the order of their instants, each instant's writes in the order they were made.
  std::stable_sort(writes.begin(), writes.end(),
                   [](const TimedWrite& a, const TimedWrite& b) { return a.frame < b.frame; });
  return writes;
}

void BM_OpllSongWithRhythm(benchmark::State& state) {
  const std::vector<TimedWrite> program = songProgram();
  const int frames = kSteps * kStepFrames;
  std::vector<int32_t> out(size_t(frames) * ym2413::kOutputsPerFrame);
  ym2413::Ym2413 chip;
  for (auto _ : state) {
    int done = 0;
    for (const TimedWrite& w : program) {
      if (w.frame > done) {
        chip.generate(&out[size_t(done) * ym2413::kOutputsPerFrame], w.frame - done);
        done = w.frame;
      }
      chip.write(0, w.reg, w.data);
    }
    chip.generate(&out[size_t(done) * ym2413::kOutputsPerFrame], frames - done);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // CPU time per second of music and per channel-sample, as inverted rates.
  const double samples = double(state.iterations()) * frames;
  const auto kPer = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
  state.counters["per_second_of_music"] = benchmark::Counter(samples / kNativeRate, kPer);
  state.counters["per_channel_sample"] = benchmark::Counter(samples * ym2413::kChannels, kPer);
}
BENCHMARK(BM_OpllSongWithRhythm)->Unit(benchmark::kMillisecond);

}  // namespace
