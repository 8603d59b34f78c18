// The full chip path at 44100 Hz: six FM channels keyed with the LFO on, alone and with the SSG,
// rhythm and ADPCM-B sections playing too. "x_realtime" is seconds of audio per second of CPU.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "chip/sound_chip.h"
#include "tests/support/sound_chip_calls.h"

using namespace chip;

namespace {

constexpr int32_t kBlockFrames = 1323;  // one 30 ms block

void keyAllFmChannels() {
  chipWrite(0x29, 0x9F);
  chipWrite(0x22, 0x08 | 5);  // LFO on
  for (int bank = 0; bank < 2; ++bank) {
    uint32_t base = bank * 0x100u;
    for (int ch = 0; ch < 3; ++ch) {
      for (int slot = 0; slot < 4; ++slot) {
        uint32_t op = base + ch + 4 * slot;
        chipWrite(op + 0x30, 0x01 + slot);      // MUL
        chipWrite(op + 0x40, slot == 3 ? 0 : 24);
        chipWrite(op + 0x50, 0x1F);             // AR 31
        chipWrite(op + 0x60, 0x80 | 4);         // AM on, DR 4
        chipWrite(op + 0x70, 0);                // SR 0: the notes hold
        chipWrite(op + 0x80, 0x1F);             // SL 1, RR 15
      }
      chipWrite(base + 0xB0 + ch, (5 << 3) | (ch + 2 * bank) % 8);  // feedback 5, varied algorithms
      chipWrite(base + 0xB4 + ch, 0xC0 | (2 << 4) | 5);             // both sides, AMS 2, PMS 5
      chipWrite(base + 0xA4 + ch, (4 << 3) | 2);
      chipWrite(base + 0xA0 + ch, 0x6A + 20 * ch);
      chipWrite(0x28, 0xF0 | (ch + 4 * bank));
    }
  }
}

void startOtherSections() {
  for (uint32_t reg = 0; reg < 6; reg += 2) chipWrite(reg, 200 + 50 * reg);  // SSG tones
  chipWrite(0x06, 8);
  chipWrite(0x07, 0x30);  // tones A-C, noise on A
  for (uint32_t reg = 0x08; reg <= 0x0A; ++reg) chipWrite(reg, 0x0F);
  chipWrite(0x11, 0x3F);
  for (uint32_t reg = 0x18; reg <= 0x1D; ++reg) chipWrite(reg, 0xDF);
  chipWrite(0x10, 0x3F);
  // ADPCM-B: 4 KiB of codes written to memory, then played repeating.
  chipWrite(0x100, 0x01);
  chipWrite(0x100, 0x60);
  chipWrite(0x101, 0x02);
  chipWrite(0x102, 0x00);
  chipWrite(0x103, 0x00);
  chipWrite(0x104, 0x0F);
  chipWrite(0x105, 0x00);
  for (int i = 0; i < 4096; ++i) chipWrite(0x108, (i * 37) & 0xFF);
  chipWrite(0x100, 0x00);
  chipWrite(0x101, 0xC2);
  chipWrite(0x109, 0x00);
  chipWrite(0x10A, 0x80);
  chipWrite(0x10B, 0xFF);
  chipWrite(0x100, 0xB0);
}

void runBlocks(benchmark::State& state) {
  std::vector<int32_t> buffer(2 * kBlockFrames);
  int64_t frames = 0;
  for (auto _ : state) {
    chipMix(buffer.data(), kBlockFrames);
    benchmark::DoNotOptimize(buffer.data());
    frames += kBlockFrames;
  }
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}

void BM_SixFmChannelsWithLfo(benchmark::State& state) {
  chipInit(3993600, 44100, true, "");
  keyAllFmChannels();
  runBlocks(state);
}
BENCHMARK(BM_SixFmChannelsWithLfo)->Unit(benchmark::kMicrosecond);

void BM_AllSections(benchmark::State& state) {
  chipInit(3993600, 44100, true, "");
  keyAllFmChannels();
  startOtherSections();
  runBlocks(state);
}
BENCHMARK(BM_AllSections)->Unit(benchmark::kMicrosecond);

}  // namespace
