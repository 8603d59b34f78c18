// The OPM's LFO and noise (see the header), and the block start that steps them through a block.
#include "fm/opm_lfo.h"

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

// One sample of the LFO, after the noise's: the phase moves on (or stays at 0 while held), the
// position ahead takes the noise register's snapshot, and the position's AM and PM values (the
// noise waveform reads the snapshot as unsigned and signed bytes) are scaled by their depths.
inline void stepLfo(OpmLfo* lfo, uint32_t advance, const WaveTables& waves, const OpmNoise& noise) {
  lfo->phase = lfo->held ? 0 : (lfo->phase + advance) & kPhaseMask;
  const uint32_t x = lfo->phase >> kPositionShift;
  // The position ahead keeps the snapshot taken on the last sample before the LFO reaches it.
  lfo->noiseWave[(x + 1) & 255] = static_cast<uint8_t>(noise.shiftRegister >> 17);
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

// Every sample of the block takes its own noise bit, tremolo and vibrato; the vibrato moves on
// the samples where the PM value differs from the one before.
void opmStartBlock(FmEngine* fm, int run, BlockClocks* clocks) {
  startEnvelopeClock(fm, run, clocks);
  clocks->moveVibrato = opmChannelVibrato;
  const uint32_t advance = phaseAdvance(fm->opmLfo.frequency);
  const WaveTables& waves = waveTables();
  for (int n = 0; n < run; ++n) {
    const int32_t before = fm->opmLfo.pm;
    opmNoiseStep(&fm->noise);
    stepLfo(&fm->opmLfo, advance, waves, fm->noise);
    clocks->noiseBit[n] = fm->noise.bit;
    clocks->tremolo[n] = static_cast<uint16_t>(4 * fm->opmLfo.am);
    clocks->vibrato[n] = static_cast<int16_t>(fm->opmLfo.pm);
    if (fm->opmLfo.pm != before) clocks->vibratoMoves[clocks->vibratoMoveCount++] = static_cast<uint8_t>(n);
  }
}

}  // namespace fm
