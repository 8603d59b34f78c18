// The three FM chips on songs of their own, one second of music per iteration: the YM2608's FM
// (six channels), the YM2612 (six channels) and the YM2151 (eight channels), each playing a new
// note on every channel every 120 ms (staggered, released 20 ms before the next), with varied
// algorithms, feedback, envelopes and the LFO's tremolo and vibrato on. Each chip three ways:
// its FM engine alone at the chip's native rate (the measure the three share), the YM2612's and
// YM2151's native render (the engine and their output stage), and the chip's device mixing the
// song at 44.1 kHz through its resampler. The YM2608's FM also plays the song with SSG-type
// envelopes on four of its channels. "Time" is CPU per second of music;
// "per_channel_sample" is CPU time over the channels' native samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dsp/output_rate.h"
#include "fm/fm_engine.h"
#include "ym2151/ym2151_chip.h"
#include "ym2612/ym2612_chip.h"

namespace {

constexpr int kTicksPerSecond = 100;
constexpr int kNoteTicks = 12;
constexpr uint16_t kFnumbers[] = {617, 654, 693, 734, 778, 824, 873, 925, 980, 1038, 1100, 1165};
constexpr uint8_t kOpmKeyCodes[] = {0x30, 0x32, 0x34, 0x35, 0x38, 0x3A, 0x3C, 0x3D, 0x40, 0x42, 0x44, 0x45};
constexpr int kNotes = 12;

using Write = void (*)(void* chip, uint32_t address, uint8_t data);

// The OPN family's patch on channel c (0-5): both banks.
void writeOpnVoice(Write write, void* chip, int c) {
  const uint32_t base = (c >= 3 ? 0x100u : 0u) + uint32_t(c % 3);
  for (uint32_t slot = 0; slot < 16; slot += 4) {
    write(chip, base + 0x30 + slot, uint8_t(0x01 + slot / 4 + 0x10 * (c % 4)));
    write(chip, base + 0x40 + slot, uint8_t(slot == 12 ? 4 : 24 + slot));
    write(chip, base + 0x50 + slot, 0x1F);
    write(chip, base + 0x60 + slot, uint8_t(0x80 | 8));
    write(chip, base + 0x70 + slot, 3);
    write(chip, base + 0x80 + slot, 0x27);
  }
  write(chip, base + 0xB0, uint8_t(5 << 3 | (c + 3) % 8));
  write(chip, base + 0xB4, uint8_t(0xC0 | 1 << 4 | 3));
}

// The same patch with SSG-type envelopes on every operator of channels 0-3 (modes 8-15 in turn),
// as a song that leans on them plays: each operator's level cycles through the block.
void writeOpnSsgVoice(Write write, void* chip, int c) {
  writeOpnVoice(write, chip, c);
  const uint32_t base = (c >= 3 ? 0x100u : 0u) + uint32_t(c % 3);
  if (c >= 4) return;
  for (uint32_t slot = 0; slot < 16; slot += 4) write(chip, base + 0x90 + slot, uint8_t(0x08 | (2 * c + slot / 4) % 8));
}

void writeOpnNote(Write write, void* chip, int c, int note, bool on) {
  const uint32_t base = (c >= 3 ? 0x100u : 0u) + uint32_t(c % 3);
  const uint8_t code = uint8_t(c < 3 ? c : c + 1);
  if (on) {
    const uint16_t fnumber = kFnumbers[note % kNotes];
    write(chip, base + 0xA4, uint8_t(4 << 3 | fnumber >> 8));
    write(chip, base + 0xA0, uint8_t(fnumber & 0xFF));
  }
  write(chip, 0x28, uint8_t((on ? 0xF0 : 0) | code));
}

// The OPM's patch on channel c (0-7).
void writeOpmVoice(Write write, void* chip, int c) {
  for (uint32_t group = 0; group < 4; ++group) {
    const uint32_t slot = uint32_t(c) + 8 * group;
    write(chip, 0x40 + slot, uint8_t(0x01 + group + 0x10 * uint32_t(c % 4)));
    write(chip, 0x60 + slot, uint8_t(group == 3 ? 4 : 24 + 4 * group));
    write(chip, 0x80 + slot, 0x1F);
    write(chip, 0xA0 + slot, uint8_t(0x80 | 8));
    write(chip, 0xC0 + slot, 3);
    write(chip, 0xE0 + slot, 0x27);
  }
  write(chip, 0x20 + uint32_t(c), uint8_t(0xC0 | 5 << 3 | (c + 3) % 8));
  write(chip, 0x38 + uint32_t(c), uint8_t(3 << 4 | 1));
}

void writeOpmNote(Write write, void* chip, int c, int note, bool on) {
  if (on) write(chip, 0x28 + uint32_t(c), uint8_t(kOpmKeyCodes[note % kNotes] + 0x10 * (c % 2)));
  write(chip, 0x08, uint8_t((on ? 0x78 : 0) | c));
}

struct Chip {
  int channels;
  uint32_t clock, divider;
  void (*voice)(Write, void*, int);
  void (*note)(Write, void*, int, int, bool);
  void (*start)(Write, void*);  // the LFO
};

void opnStart(Write write, void* chip) {
  write(chip, 0x29, 0x80);
  write(chip, 0x22, 0x08 | 3);
}
void opmStart(Write write, void* chip) {
  write(chip, 0x18, 0xC8);
  write(chip, 0x19, 0x20);
  write(chip, 0x19, 0x80 | 0x10);
  write(chip, 0x1B, 0x02);
}

const Chip kOpna = {6, 3993600, 72, writeOpnVoice, writeOpnNote, opnStart};
const Chip kOpn2 = {6, 7670453, 144, writeOpnVoice, writeOpnNote, opnStart};
const Chip kOpm = {8, 4000000, 64, writeOpmVoice, writeOpmNote, opmStart};
const Chip kOpnaSsgEnvelopes = {6, 3993600, 72, writeOpnSsgVoice, writeOpnNote, opnStart};

// The song's writes for one tick.
void writeTick(const Chip& chip, Write write, void* target, uint64_t tick) {
  for (int c = 0; c < chip.channels; ++c) {
    const uint64_t at = tick + uint64_t(2 * c);
    const int since = int(at % kNoteTicks);
    if (since == 0) chip.note(write, target, c, int(at / kNoteTicks) * (c + 1) + c, true);
    if (since == kNoteTicks - 2) chip.note(write, target, c, 0, false);
  }
}

void engineWrite(void* engine, uint32_t address, uint8_t data) {
  fm::fmWrite(static_cast<fm::FmEngine*>(engine), address, data);
}
void deviceWrite(void* device, uint32_t address, uint8_t data) {
  auto* d = static_cast<dsp::SoundDevice*>(device);
  d->write(d, address >> 8, address & 0xFF, data);
}

void startSong(const Chip& chip, Write write, void* target) {
  chip.start(write, target);
  for (int c = 0; c < chip.channels; ++c) chip.voice(write, target, c);
}

void countChannelSamples(benchmark::State& state, const Chip& chip, int64_t seconds) {
  state.counters["per_channel_sample"] =
      benchmark::Counter(double(seconds) * chip.channels * chip.clock / chip.divider,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The engine alone, or with a native render of its own (the YM2612's and YM2151's output stage).
template <typename Render>
void runNative(benchmark::State& state, const Chip& chip, Write write, void* target, Render render) {
  startSong(chip, write, target);
  std::vector<int32_t> out(2 * (chip.clock / chip.divider / kTicksPerSecond + 2));
  uint64_t tick = 0;
  int64_t seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTicksPerSecond; ++i, ++tick) {
      writeTick(chip, write, target, tick);
      const uint64_t perTick = uint64_t(kTicksPerSecond) * chip.divider;
      const int count = int((tick + 1) * chip.clock / perTick - tick * chip.clock / perTick);
      render(out.data(), count);
    }
    benchmark::DoNotOptimize(out.data());
    ++seconds;
  }
  countChannelSamples(state, chip, seconds);
}

void engineAlone(benchmark::State& state, fm::FmChip kind, const Chip& chip) {
  fm::FmEngine engine;
  fm::fmReset(&engine, kind);
  runNative(state, chip, engineWrite, &engine, [&](int32_t* out, int count) { fm::fmGenerate(&engine, out, count); });
}
void BM_Ym2608FmEngine(benchmark::State& state) { engineAlone(state, fm::FmChip::opna, kOpna); }
void BM_Ym2612FmEngine(benchmark::State& state) { engineAlone(state, fm::FmChip::opn2, kOpn2); }
void BM_Ym2151FmEngine(benchmark::State& state) { engineAlone(state, fm::FmChip::opm, kOpm); }
void BM_Ym2608FmEngineSsgEnvelopes(benchmark::State& state) { engineAlone(state, fm::FmChip::opna, kOpnaSsgEnvelopes); }
BENCHMARK(BM_Ym2608FmEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2612FmEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151FmEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2608FmEngineSsgEnvelopes)->Unit(benchmark::kMillisecond);

template <class FmChip>
void nativeChip(benchmark::State& state, const Chip& chip) {
  FmChip device;
  device.init(chip.clock, dsp::kOutputRateHz, false, nullptr);
  std::vector<int16_t> native(2 * (chip.clock / chip.divider / kTicksPerSecond + 2));
  runNative(state, chip, deviceWrite, device.device(),
            [&](int32_t*, int count) { device.generateNative(native.data(), count); });
}
void BM_Ym2612SongNative(benchmark::State& state) { nativeChip<ym2612::Ym2612Chip>(state, kOpn2); }
void BM_Ym2151SongNative(benchmark::State& state) { nativeChip<ym2151::Ym2151Chip>(state, kOpm); }
BENCHMARK(BM_Ym2612SongNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151SongNative)->Unit(benchmark::kMillisecond);

// Through the device at 44.1 kHz, as a song mixes it: 441 frames a tick.
template <class FmChip>
void mixedChip(benchmark::State& state, const Chip& chip) {
  FmChip device;
  device.init(chip.clock, dsp::kOutputRateHz, true, nullptr);
  dsp::SoundDevice* target = device.device();
  startSong(chip, deviceWrite, target);
  constexpr int kFramesPerTick = dsp::kOutputRateHz / kTicksPerSecond;
  std::vector<int32_t> out(2 * kFramesPerTick);
  uint64_t tick = 0;
  int64_t seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTicksPerSecond; ++i, ++tick) {
      writeTick(chip, deviceWrite, target, tick);
      target->mix(target, out.data(), kFramesPerTick);
    }
    benchmark::DoNotOptimize(out.data());
    ++seconds;
  }
  countChannelSamples(state, chip, seconds);
}
void BM_Ym2612SongAt44100(benchmark::State& state) { mixedChip<ym2612::Ym2612Chip>(state, kOpn2); }
void BM_Ym2151SongAt44100(benchmark::State& state) { mixedChip<ym2151::Ym2151Chip>(state, kOpm); }
BENCHMARK(BM_Ym2612SongAt44100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ym2151SongAt44100)->Unit(benchmark::kMillisecond);

}  // namespace
