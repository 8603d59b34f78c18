// The YM2413 (OPLL) at its native rate, clock / 72: nine two-operator FM channels on the melody
// output, or six of them and five drums on the rhythm output in rhythm mode. A chip is a plain
// record without heap or pointers, so a song's whole state is kept by copying it; any number of
// chips run at once.
#pragma once
#include <cstdint>
#include <type_traits>

namespace ym2413 {

constexpr int kChannels = 9;
constexpr int kOperators = 2 * kChannels;  // channel k's modulator is 2k, its carrier 2k + 1
constexpr int kOutputsPerFrame = 2;        // melody (MO), rhythm (RO)
constexpr uint32_t kClockDivider = 72;     // clocks per native sample
constexpr int kRegisters = 0x40;

enum class EnvelopeState : uint8_t { damp, attack, decay, sustain, release };

struct Operator {
  uint32_t phase;  // the accumulator; the wave's 10-bit index is (phase >> 10) & 1023
  int32_t level;   // envelope attenuation, 0 (loudest) to 1023, in 0.09375 dB units
  EnvelopeState state;
  bool keyed;      // the key as taken at the start of the last sample
  int32_t output;  // this sample's output, 14-bit signed
  int32_t previousOutput;
};

class Ym2413 {
 public:
  Ym2413() { reset(); }

  // The power-on state: every register 0, every operator released at full attenuation, the
  // envelope and LFO counters at 0, the noise register at 1.
  void reset();
  // A register write, effective from the next generated sample. The OPLL has one bank; writes
  // to any other bank are ignored, as are the addresses the chip does not use.
  void write(uint32_t bank, uint32_t reg, uint8_t data);
  // Writes `frames` native samples, the melody and rhythm outputs interleaved, in the reference
  // renders' units: each output's sum of 9-bit channel values x 128 / 9.
  void generate(int32_t* out, int frames);

 private:
  void sample(int32_t* melody, int32_t* rhythm);

  uint8_t registers_[kRegisters];
  Operator operators_[kOperators];
  uint32_t envelopeCounter_;
  uint32_t amCounter_;
  uint32_t vibratoCounter_;
  uint32_t noise_;
};

static_assert(std::is_trivially_copyable_v<Ym2413>, "a chip's state is kept by copying it");

}  // namespace ym2413
