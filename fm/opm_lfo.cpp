// The OPM's LFO and noise (see the header), and the block start that steps them through a block.
#include "fm/opm_lfo.h"

#include <algorithm>

#include "fm/fm_block.h"
#include "fm/fm_frequency.h"

namespace fm {

namespace {

constexpr uint32_t kPhaseMask = 0x3FFFFFFF;
constexpr int kPositionShift = 22;
constexpr int kNoiseWaveform = 3;

// The saw, square and triangle at each of the 256 positions: AM saw and square start at their
// maximum (position 0 is the quietest), PM saw rises through the cycle, square holds +127 then
// -128, and the triangles run through the four quarters.
struct WaveTables {
  uint8_t am[3][256];
  int8_t pm[3][256];
  WaveTables() {
    for (int x = 0; x < 256; ++x) {
      am[0][x] = uint8_t(255 - x);
      pm[0][x] = int8_t(x < 128 ? x : x - 256);
      am[1][x] = uint8_t(x < 128 ? 255 : 0);
      pm[1][x] = int8_t(x < 128 ? 127 : -128);
      am[2][x] = uint8_t(x < 128 ? 254 - 2 * x : 2 * x - 256);
      pm[2][x] = int8_t(x < 64 ? 2 * x + 1 : x < 128 ? 254 - 2 * x : x < 192 ? 255 - 2 * x : 2 * x - 512);
    }
  }
};

const WaveTables& waveTables() {
  static const WaveTables tables;
  return tables;
}

// The phase advance a sample at LFRQ.
uint32_t phaseAdvance(uint8_t frequency) { return (16u + (frequency & 15u)) << (frequency >> 4); }

// The position's AM and PM values, scaled by their depths: the noise waveform reads the
// position's snapshot as unsigned and signed bytes.
inline void takeWave(OpmLfo* lfo, uint32_t x, const WaveTables& waves) {
  int32_t am, pm;
  if (lfo->waveform == kNoiseWaveform) {
    am = lfo->noiseWave[x];
    pm = static_cast<int8_t>(lfo->noiseWave[x]);
  } else {
    am = waves.am[lfo->waveform][x];
    pm = waves.pm[lfo->waveform][x];
  }
  lfo->am = (am * lfo->amDepth) >> 7;
  lfo->pm = (pm * lfo->pmDepth) >> 7;
}

}  // namespace

// Each sample steps the noise first and takes its noise bit. The LFO's phase moves on every
// sample (or stays at 0 while held), passing at most one position a sample, so the block goes in
// stretches of one position, which hold the position's AM and PM values; the vibrato moves where
// a stretch's PM value differs from the one before. Every sample writes the noise register's
// snapshot to the position ahead, so the position keeps the one of its stretch's last sample.
void opmStartBlock(FmEngine* fm, int run, BlockClocks* clocks) {
  startEnvelopeClock(fm, run, clocks);
  clocks->moveVibrato = opmChannelVibrato;
  // The noise in a local, which the byte stores of the loop cannot reach.
  uint8_t snapshot[BlockClocks::kSamples];
  OpmNoise noise = fm->noise;
  for (int n = 0; n < run; ++n) {
    opmNoiseStep(&noise);
    clocks->noiseBit[n] = noise.bit;
    snapshot[n] = static_cast<uint8_t>(noise.shiftRegister >> 17);
  }
  fm->noise = noise;
  OpmLfo* lfo = &fm->opmLfo;
  const uint32_t advance = phaseAdvance(lfo->frequency);
  const WaveTables& waves = waveTables();
  constexpr uint32_t kPosition = 1u << kPositionShift;
  for (int n = 0; n < run;) {
    lfo->phase = lfo->held ? 0 : (lfo->phase + advance) & kPhaseMask;
    int stretch = run - n;
    if (!lfo->held) {
      // The samples after this one that stay on its position: while the phase, moved on by
      // whole advances, stays below the next position.
      const uint32_t later = (kPosition - (lfo->phase & (kPosition - 1)) - 1) / advance;
      if (later + 1 < static_cast<uint32_t>(stretch)) stretch = static_cast<int>(later + 1);
      lfo->phase = (lfo->phase + static_cast<uint32_t>(stretch - 1) * advance) & kPhaseMask;
    }
    const uint32_t x = lfo->phase >> kPositionShift;
    lfo->noiseWave[(x + 1) & 255] = snapshot[n + stretch - 1];
    const int32_t before = lfo->pm;
    takeWave(lfo, x, waves);
    if (lfo->pm != before) clocks->vibratoMoves[clocks->vibratoMoveCount++] = static_cast<uint8_t>(n);
    std::fill(clocks->tremolo + n, clocks->tremolo + n + stretch, static_cast<uint16_t>(4 * lfo->am));
    std::fill(clocks->vibrato + n, clocks->vibrato + n + stretch, static_cast<int16_t>(lfo->pm));
    n += stretch;
  }
}

}  // namespace fm
