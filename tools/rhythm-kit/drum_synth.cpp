// Each drum is built the way analogue drum machines build theirs: pitched drums are a sine
// whose pitch falls quickly after the hit, under a decaying envelope; the snare adds filtered
// noise; the cymbal and hi-hat are six detuned square waves and noise through high-pass filters,
// which gives their metallic ring; the rim shot is two short, high resonances and a click.
// Peaks sit well below full scale because the module plays rhythm samples with up to +9.75 dB
// of gain on top of what a song asks for.
#include "drum_synth.h"
#include "dsp/portable_math.h"

#include <algorithm>
#include <cmath>

namespace rhythm_kit {

using namespace dsp;

namespace {

struct Noise {
  uint32_t state = 0x2608;
  double next() {  // uniform in [-1, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<int32_t>(state) / 2147483648.0;
  }
};

// One-pole high-pass filter, cutoff in Hz.
struct HighPass {
  explicit HighPass(double cutoff) : k(1.0 / (1.0 + 2 * dsp::kPi * cutoff / kKitRate)) {}
  double run(double x) {
    double y = k * (last + x - lastInput);
    lastInput = x, last = y;
    return y;
  }
  double k, last = 0, lastInput = 0;
};

// One-pole low-pass filter, cutoff in Hz.
struct LowPass {
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2 * dsp::kPi * cutoff / kKitRate)) {}
  double run(double x) { return last += a * (x - last); }
  double a, last = 0;
};

double decay(double t, double seconds) { return std::exp(-t / seconds); }
double attack(double t) { return std::min(1.0, t / 0.0008); }  // a 0.8 ms rise against clicks

// A sine whose pitch falls from `start` to `end` Hz with time constant `fall` seconds.
struct FallingSine {
  double start, end, fall, phase = 0;
  double run(double t) {
    phase += 2 * dsp::kPi * (end + (start - end) * decay(t, fall)) / kKitRate;
    return std::sin(phase);
  }
};

// Six square waves at the inharmonic ratios of a metal plate.
double metal(double t, double scale) {
  static const double kFrequencies[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double sum = 0;
  for (double f : kFrequencies) sum += std::fmod(t * f * scale, 1.0) < 0.5 ? 1.0 : -1.0;
  return sum / 6;
}

std::vector<double> render(Drum drum, double seconds) {
  std::vector<double> out(static_cast<size_t>(seconds * kKitRate));
  Noise noise;
  FallingSine body{0, 0, 1};
  HighPass high1(1), high2(1);
  LowPass low(1);
  switch (drum) {
    case Drum::BassDrum: body = FallingSine{160, 46, 0.03}, low = LowPass(1500); break;
    case Drum::SnareDrum: body = FallingSine{260, 180, 0.02}, high1 = HighPass(1200), low = LowPass(7000); break;
    case Drum::TopCymbal: high1 = HighPass(3500), high2 = HighPass(5000); break;
    case Drum::HiHat: high1 = HighPass(6000), high2 = HighPass(7000); break;
    case Drum::Tom: body = FallingSine{210, 140, 0.06}, low = LowPass(2500); break;
    case Drum::RimShot: high1 = HighPass(400); break;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kKitRate;
    double v = 0;
    switch (drum) {
      case Drum::BassDrum:
        v = std::tanh(1.6 * body.run(t) * decay(t, 0.12)) + low.run(noise.next()) * decay(t, 0.004);
        break;
      case Drum::SnareDrum:
        v = 0.55 * body.run(t) * decay(t, 0.05) + 1.2 * low.run(high1.run(noise.next())) * decay(t, 0.085);
        break;
      case Drum::TopCymbal:
        v = high2.run(high1.run(0.6 * metal(t, 1.9) + 0.5 * noise.next())) * decay(t, 0.33);
        break;
      case Drum::HiHat:
        v = high2.run(high1.run(0.7 * metal(t, 2.3) + 0.4 * noise.next())) * decay(t, 0.022);
        break;
      case Drum::Tom:
        v = body.run(t) * decay(t, 0.12) + 0.2 * low.run(noise.next()) * decay(t, 0.01);
        break;
      case Drum::RimShot:
        v = high1.run(0.7 * std::sin(2 * dsp::kPi * 1720 * t) * decay(t, 0.007) +
                      0.5 * std::sin(2 * dsp::kPi * 510 * t) * decay(t, 0.012) +
                      0.6 * noise.next() * decay(t, 0.0012));
        break;
    }
    out[i] = v * attack(t);
  }
  return out;
}

struct KitEntry {
  const char* fileName;
  double seconds;
  double peak;  // of full scale
};
const KitEntry kKitEntries[kKitDrums] = {
    {"2608_BD.WAV", 0.50, 0.34},  {"2608_SD.WAV", 0.32, 0.30}, {"2608_TOP.WAV", 1.20, 0.20},
    {"2608_HH.WAV", 0.14, 0.20},  {"2608_TOM.WAV", 0.55, 0.30}, {"2608_RIM.WAV", 0.08, 0.24},
};
}  // namespace

const char* drumFileName(Drum drum) { return kKitEntries[static_cast<int>(drum)].fileName; }

std::vector<int16_t> synthesiseDrum(Drum drum) {
  const KitEntry& entry = kKitEntries[static_cast<int>(drum)];
  std::vector<double> wave = render(drum, entry.seconds);
  double loudest = 1e-9;
  for (double v : wave) loudest = std::max(loudest, std::fabs(v));
  const size_t fadeStart = wave.size() - wave.size() / 10;  // the last tenth fades out
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) {
    double fade = i < fadeStart ? 1.0 : static_cast<double>(wave.size() - i) / (wave.size() - fadeStart);
    pcm[i] = static_cast<int16_t>(std::lround(wave[i] / loudest * entry.peak * fade * 32767.0));
  }
  return pcm;
}

}  // namespace rhythm_kit
