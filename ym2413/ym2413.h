// The YM2413 (OPLL) at its native rate, clock / 72: nine two-operator FM channels on the melody
// output, or six of them and five drums on the rhythm output in rhythm mode. A chip is a plain
// record without heap or pointers, so a song's whole state is kept by copying it; any number of
// chips run at once.
#pragma once
#include <cstdint>
#include <type_traits>

#include "ym2413/operator.h"

namespace ym2413 {

constexpr int kChannels = 9;
constexpr int kOperators = 2 * kChannels;  // channel k's modulator is 2k, its carrier 2k + 1
constexpr int kOutputsPerFrame = 2;        // melody (MO), rhythm (RO)
constexpr uint32_t kClockDivider = 72;     // clocks per native sample
constexpr uint32_t kRegisters = 0x40;
constexpr int kBlockFrames = 256;          // the most samples the chip makes in one go

class Ym2413 {
 public:
  Ym2413() { reset(); }

  // The power-on state: every register 0, every operator released at full attenuation, the
  // envelope and LFO counters at 0, the noise register at 1.
  void reset();
  // A register write, effective from the next generated sample. The OPLL has one bank; writes
  // to any other bank, or past the register file, are ignored. Writes between two samples act
  // in their order: a key turned off and on again among them restarts its note, and one turned
  // on and off again plays it and releases it at once, as on the chip, whose bus keeps two data
  // writes further apart than a sample.
  void write(uint32_t bank, uint32_t reg, uint8_t data);
  // Writes `frames` native samples, the melody and rhythm outputs interleaved, in the reference
  // renders' units: each output's sum of 9-bit channel values x 128 / 9, truncated.
  void generate(int32_t* out, int frames);

 private:
  // What the channels of a block of samples share: each sample's tremolo and noise bit.
  struct SharedBlock {
    int32_t tremolo[kBlockFrames];
    uint32_t noise[kBlockFrames];
  };
  void applyWrites();
  void followVibrato();
  void run(int32_t* out, int frames);
  // Melody channels made side by side, so that their modulators' feedback chains overlap.
  static constexpr int kChannelGroup = 3;
  static_assert(kChannels % kChannelGroup == 0 && 6 % kChannelGroup == 0, "rhythm mode leaves six melody channels");
  void melodyBlock(int firstChannel, const SharedBlock& shared, int32_t* sums, int frames);
  void rhythmBlock(const SharedBlock& shared, int32_t* sums, int frames);

  uint8_t registers_[kRegisters];
  Operator operators_[kOperators];
  ChannelState channels_[kChannels];
  uint32_t envelopeCounter_;
  uint32_t tremoloCounter_;
  uint32_t vibratoCounter_;
  uint32_t noise_;
  bool written_;  // registers written since the operators were last set up
  // The operators (bit k: operator k) whose key went off, or on, in a write since the last
  // sample, against the key they had then.
  uint32_t keyWentOff_, keyWentOn_;
};

static_assert(std::is_trivially_copyable_v<Ym2413>, "a chip's state is kept by copying it");

}  // namespace ym2413
