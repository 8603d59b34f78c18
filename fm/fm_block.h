// The clocks the FM channels share through a block of samples: the envelope's ticks (every
// third FM sample), the LFO and the OPM's noise, worked out once per block before the channels
// run through it.
#pragma once
#include <cstdint>

#include "fm/envelope.h"
#include "fm/fm_engine.h"

namespace fm {

// What the shared clocks do on each sample of a block.
struct BlockClocks {
  static constexpr int kSamples = kFmBlockSamples;
  uint32_t firstTickNumber;        // envelope ticks since reset, counting the block's first
  int firstTick;                   // the sample of the block's first tick; the next ones follow every 3 samples
  int ticks;                       // envelope ticks in the block
  // What the LFO hands the phase generator on each sample: the OPN's counter, the OPM's PM value.
  int16_t vibrato[kSamples];
  uint16_t tremolo[kSamples];      // raw tremolo attenuation (see kAmShifts)
  uint8_t vibratoMoves[kSamples];  // the samples on which the vibrato changed, in order
  int vibratoMoveCount;
  uint8_t noiseBit[kSamples];      // OPM: the noise bit of each sample
  // Moves the increments of a channel with vibrato to the vibrato value of a sample.
  void (*moveVibrato)(FmChannel* ch, int32_t vibrato);
};

// The clock of the block's tick j.
inline EnvelopeClock tickClock(const BlockClocks& clocks, int j) {
  return envelopeClock(clocks.firstTickNumber + static_cast<uint32_t>(j));
}

// Step the engine's envelope clock and LFO (and the OPM's noise) through the next `run` samples
// (at most BlockClocks::kSamples) and write what they do on each into `clocks`: the OPN family's
// and the OPM's.
void opnStartBlock(FmEngine* fm, int run, BlockClocks* clocks);
void opmStartBlock(FmEngine* fm, int run, BlockClocks* clocks);
// The envelope clock's part, which both share.
void startEnvelopeClock(FmEngine* fm, int run, BlockClocks* clocks);

// Walks a block's envelope ticks sample by sample: a comparison per sample, no table.
class EnvelopeTicks {
 public:
  explicit EnvelopeTicks(const BlockClocks& clocks) : clocks_(clocks), nextSample_(clocks.firstTick) {}
  // The clock of the tick on sample n, or null; n counts up from 0 by one.
  const EnvelopeClock* at(int n) {
    if (n != nextSample_) return nullptr;
    nextSample_ += 3;
    clock_ = tickClock(clocks_, next_++);
    return &clock_;
  }

 private:
  const BlockClocks& clocks_;
  EnvelopeClock clock_;
  int next_ = 0;
  int nextSample_;
};

// Walks a block's vibrato moves sample by sample, as EnvelopeTicks walks its ticks.
class VibratoMoves {
 public:
  explicit VibratoMoves(const BlockClocks& clocks) : clocks_(clocks) {}
  // Whether the vibrato moves on sample n; n counts up from 0 by one.
  bool at(int n) {
    if (next_ == clocks_.vibratoMoveCount || clocks_.vibratoMoves[next_] != n) return false;
    ++next_;
    return true;
  }

 private:
  const BlockClocks& clocks_;
  int next_ = 0;
};

}  // namespace fm
