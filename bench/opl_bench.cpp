// Speed of the OPL-family core at its native rate, playing generated register programs in which
// every channel plays notes: a 9-channel OPL2 song and an 18-channel OPL3 song. Beside them, the
// YM2608's FM engine at its own native rate with six channels keyed, the figure the OPL core is
// held to. Counters: "cpu_per_music_s" is CPU time per second of music, "per_channel_sample" CPU
// time per sample of one channel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "opl/chip.h"
#include "fm/fm_engine.h"

namespace {

constexpr double kOplRate = 3579545.0 / 72;
constexpr double kOpnaRate = 7987200.0 / 144;
constexpr int kNoteFrames = 1243;  // a new note every 25 ms, on the next channel in turn

// F-numbers of a scale at block 4, the notes the channels walk through.
const uint16_t kScale[8] = {345, 387, 435, 460, 517, 580, 651, 690};

void setCounters(benchmark::State& state, int64_t frames, double rate, int channels) {
  state.counters["cpu_per_music_s"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_channel_sample"] =
      benchmark::Counter(static_cast<double>(frames) * channels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A two-operator patch on channel `c` (0-17) of any variant: a modulator with feedback, a
// sustained carrier, vibrato and tremolo on every other channel, the waveforms varied.
void writePatch(opl::Chip* chip, int c) {
  const uint32_t bank = c / 9, inBank = c % 9;
  const uint32_t slot = 8 * (inBank / 3) + inBank % 3;
  const uint8_t lfo = (c & 1) ? 0xC0 : 0x00;
  chip->write(bank, 0x20 + slot, 0x20 | 0x02);        // sustained, MUL 2
  chip->write(bank, 0x23 + slot, lfo | 0x20 | 0x01);  // sustained, MUL 1
  chip->write(bank, 0x40 + slot, 0x18);
  chip->write(bank, 0x43 + slot, 0x04);
  chip->write(bank, 0x60 + slot, 0xF2);
  chip->write(bank, 0x63 + slot, 0xF3);
  chip->write(bank, 0x80 + slot, 0x26);
  chip->write(bank, 0x83 + slot, 0x26);
  chip->write(bank, 0xE0 + slot, c % 4);
  chip->write(bank, 0xE3 + slot, (c / 2) % 4);
  chip->write(bank, 0xC0 + inBank, 0x30 | (5 << 1) | ((c % 3) == 2 ? 1 : 0));
}

void keyNote(opl::Chip* chip, int c, int note) {
  const uint32_t bank = c / 9, inBank = c % 9;
  const uint16_t fnumber = kScale[note % 8];
  chip->write(bank, 0xB0 + inBank, 0);  // key off, then on at the new pitch
  chip->write(bank, 0xA0 + inBank, fnumber & 0xFF);
  chip->write(bank, 0xB0 + inBank, 0x20 | (4 + note / 8 % 2) << 2 | fnumber >> 8);
}

void playSong(benchmark::State& state, opl::Variant variant) {
  const int channels = variant == opl::Variant::Opl3 ? 18 : 9;
  opl::Chip chip(variant);
  if (variant == opl::Variant::Opl3) chip.write(1, 0x05, 1);
  chip.write(0, 0x01, 0x20);
  chip.write(0, 0xBD, 0xC0);  // deep tremolo and vibrato
  for (int c = 0; c < channels; ++c) {
    writePatch(&chip, c);
    keyNote(&chip, c, c);
  }
  std::vector<int32_t> out(kNoteFrames * opl::outputsPerFrame(variant));
  int64_t frames = 0;
  int next = 0;
  for (auto _ : state) {
    chip.generate(out.data(), kNoteFrames);
    benchmark::DoNotOptimize(out.data());
    keyNote(&chip, next % channels, next / channels + 3 * next);
    ++next;
    frames += kNoteFrames;
  }
  setCounters(state, frames, kOplRate, channels);
}

void BM_Opl2NineChannels(benchmark::State& state) { playSong(state, opl::Variant::Opl2); }
BENCHMARK(BM_Opl2NineChannels)->Unit(benchmark::kMicrosecond);

void BM_Opl3EighteenChannels(benchmark::State& state) { playSong(state, opl::Variant::Opl3); }
BENCHMARK(BM_Opl3EighteenChannels)->Unit(benchmark::kMicrosecond);

// The YM2608's six FM channels with the LFO on, as the chip benchmark keys them, at the native rate.
void BM_Ym2608FmSixChannels(benchmark::State& state) {
  static fm::FmEngine fm;
  fm::fmReset(&fm, fm::FmChip::opna);
  fm::fmWrite(&fm, 0x22, 0x08 | 5);
  for (uint32_t bank = 0; bank < 2; ++bank) {
    const uint32_t base = bank * 0x100;
    for (uint32_t ch = 0; ch < 3; ++ch) {
      for (uint32_t slot = 0; slot < 4; ++slot) {
        const uint32_t op = base + ch + 4 * slot;
        fm::fmWrite(&fm, op + 0x30, static_cast<uint8_t>(1 + slot));
        fm::fmWrite(&fm, op + 0x40, slot == 3 ? 0 : 24);
        fm::fmWrite(&fm, op + 0x50, 0x1F);
        fm::fmWrite(&fm, op + 0x60, 0x84);
        fm::fmWrite(&fm, op + 0x70, 0);
        fm::fmWrite(&fm, op + 0x80, 0x1F);
      }
      fm::fmWrite(&fm, base + 0xB0 + ch, static_cast<uint8_t>(5 << 3 | (ch + 2 * bank) % 8));
      fm::fmWrite(&fm, base + 0xB4 + ch, 0xC0 | 2 << 4 | 5);
      fm::fmWrite(&fm, base + 0xA4 + ch, 4 << 3 | 2);
      fm::fmWrite(&fm, base + 0xA0 + ch, static_cast<uint8_t>(0x6A + 20 * ch));
      fm::fmWrite(&fm, 0x28, static_cast<uint8_t>(0xF0 | (ch + 4 * bank)));
    }
  }
  std::vector<int32_t> out(2 * kNoteFrames);
  int64_t frames = 0;
  for (auto _ : state) {
    fm::fmGenerate(&fm, out.data(), kNoteFrames);
    benchmark::DoNotOptimize(out.data());
    frames += kNoteFrames;
  }
  setCounters(state, frames, kOpnaRate, 6);
}
BENCHMARK(BM_Ym2608FmSixChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
