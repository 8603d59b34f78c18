// Speed of the SSG, ADPCM-B and rhythm blocks on their own at the native rate, busy as they can
// be: three tones with noise under the envelope, ADPCM-B at the highest delta-N, and all six
// rhythm instruments sounding at once. "x_realtime" is seconds of native output per CPU second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ssg/ssg.h"
#include "ym2608/adpcmb.h"
#include "ym2608/rhythm.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

constexpr int kChunk = 1024;
constexpr double kNativeRate = 3993600.0 / 72;

void countRealTime(benchmark::State& state, int64_t samples) {
  state.counters["x_realtime"] = benchmark::Counter(samples / kNativeRate, benchmark::Counter::kIsRate);
}

// Argument 0: the YM2149 type; 1: the AY-3-8910.
void BM_SsgThreeTonesNoiseAndEnvelope(benchmark::State& state) {
  Ssg ssg{};
  ssgSetVariant(&ssg, state.range(0) ? Variant::kAy38910 : Variant::kYm2149);
  ssgReset(&ssg);
  const uint8_t writes[][2] = {{0x00, 0x40}, {0x02, 0x55}, {0x04, 0x70}, {0x06, 5}, {0x07, 0x30},
                               {0x08, 0x10}, {0x09, 0x0F}, {0x0A, 0x0C}, {0x0B, 40}, {0x0D, 0x0E}};
  for (const auto& w : writes) ssgWrite(&ssg, w[0], w[1]);
  std::vector<int32_t> out(kChunk);
  int64_t samples = 0;
  for (auto _ : state) {
    ssgGenerate(&ssg, out.data(), kChunk);
    benchmark::DoNotOptimize(out.data());
    samples += kChunk;
  }
  countRealTime(state, samples);
}
BENCHMARK(BM_SsgThreeTonesNoiseAndEnvelope)->Arg(0)->Arg(1);

void BM_AdpcmbFastestRate(benchmark::State& state) {
  std::vector<uint8_t> memory(262144);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 37);
  AdpcmB adpcm{};
  adpcmbAttachMemory(&adpcm, memory.data(), static_cast<uint32_t>(memory.size()));
  adpcmbReset(&adpcm);
  const uint8_t writes[][2] = {{0x01, 0xC2}, {0x04, 0xFF}, {0x05, 0x1F}, {0x09, 0xFF},
                               {0x0A, 0xFF}, {0x0B, 0xFF}, {0x00, 0xB0}};
  for (const auto& w : writes) adpcmbWrite(&adpcm, w[0], w[1]);
  std::vector<int32_t> out(2 * kChunk);
  int64_t samples = 0;
  for (auto _ : state) {
    adpcmbMix(&adpcm, out.data(), kChunk);
    benchmark::DoNotOptimize(out.data());
    samples += kChunk;
  }
  countRealTime(state, samples);
}
BENCHMARK(BM_AdpcmbFastestRate);

void BM_RhythmSixInstruments(benchmark::State& state) {
  // Long samples at two common rates, so that every instrument sounds throughout.
  std::vector<std::vector<int16_t>> data(kRhythmInstruments, std::vector<int16_t>(1000000));
  RhythmKit kit{};
  for (int i = 0; i < kRhythmInstruments; ++i) {
    for (size_t n = 0; n < data[i].size(); ++n) data[i][n] = static_cast<int16_t>((n * 7919 + i) % 20000 - 10000);
    kit.samples[i] = dsp::MonoSamples{data[i].data(), static_cast<uint32_t>(data[i].size()), i % 2 ? 44100u : 22050u};
  }
  kit.loaded = true;
  auto rhythm = std::make_unique<Rhythm>();
  rhythmReset(rhythm.get());
  rhythmSetNativeRate(rhythm.get(), 3993600, 72);
  rhythmAttachKit(rhythm.get(), &kit);
  rhythmWrite(rhythm.get(), 0x11, 63);
  for (int i = 0; i < kRhythmInstruments; ++i) rhythmWrite(rhythm.get(), static_cast<uint8_t>(0x18 + i), 0xDF);
  std::vector<int32_t> out(2 * kChunk);
  int64_t samples = 0;
  for (auto _ : state) {
    if (!rhythm->voices[0].playing) rhythmWrite(rhythm.get(), 0x10, 0x3F);
    rhythmMix(rhythm.get(), out.data(), kChunk);
    benchmark::DoNotOptimize(out.data());
    samples += kChunk;
  }
  countRealTime(state, samples);
}
BENCHMARK(BM_RhythmSixInstruments);

}  // namespace
