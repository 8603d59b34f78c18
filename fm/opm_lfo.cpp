// The OPM's LFO and noise (see the header), and the block start that steps them through a block.
#include "fm/opm_lfo.h"

#include "fm/fm_block.h"
#include "fm/fm_frequency.h"

namespace fm {

namespace {

constexpr uint32_t kPhaseMask = 0x3FFFFFFF;
constexpr int kPositionShift = 22;

struct WaveValue {
  int32_t am;  // 0..255
  int32_t pm;  // -128..127
};

// The four waveforms at position x: AM saw and square start at their maximum (position 0 is the
// quietest), PM saw rises through the cycle, square holds +127 then -128, the triangles run
// through the four quarters, and the noise reads the snapshot as unsigned and signed bytes.
WaveValue waveAt(const OpmLfo& lfo, int32_t x) {
  switch (lfo.waveform) {
    case 0:
      return {255 - x, x < 128 ? x : x - 256};
    case 1:
      return {x < 128 ? 255 : 0, x < 128 ? 127 : -128};
    case 2:
      return {x < 128 ? 254 - 2 * x : 2 * x - 256,
              x < 64 ? 2 * x + 1 : x < 128 ? 254 - 2 * x : x < 192 ? 255 - 2 * x : 2 * x - 512};
    default: {
      const int32_t v = lfo.noiseWave[x];
      return {v, v < 128 ? v : v - 256};
    }
  }
}

}  // namespace

void opmLfoStep(OpmLfo* lfo, const OpmNoise& noise) {
  const uint32_t advance = (16u + (lfo->frequency & 15u)) << (lfo->frequency >> 4);
  lfo->phase = lfo->held ? 0 : (lfo->phase + advance) & kPhaseMask;
  const int32_t x = static_cast<int32_t>(lfo->phase >> kPositionShift);
  // The position ahead keeps the snapshot taken on the last sample before the LFO reaches it.
  lfo->noiseWave[(x + 1) & 255] = static_cast<uint8_t>(noise.shiftRegister >> 17);
  const WaveValue wave = waveAt(*lfo, x);
  lfo->am = (wave.am * lfo->amDepth) >> 7;
  lfo->pm = (wave.pm * lfo->pmDepth) >> 7;
}

// Every sample of the block takes its own noise bit, tremolo and vibrato; the vibrato moves on
// the samples where the PM value differs from the one before.
void opmStartBlock(FmEngine* fm, int run, BlockClocks* clocks) {
  startEnvelopeClock(fm, run, clocks);
  clocks->moveVibrato = opmChannelVibrato;
  for (int n = 0; n < run; ++n) {
    const int32_t before = fm->opmLfo.pm;
    opmNoiseStep(&fm->noise);
    opmLfoStep(&fm->opmLfo, fm->noise);
    clocks->noiseBit[n] = fm->noise.bit;
    clocks->tremolo[n] = static_cast<uint16_t>(4 * fm->opmLfo.am);
    clocks->vibrato[n] = static_cast<int16_t>(fm->opmLfo.pm);
    if (fm->opmLfo.pm != before) clocks->vibratoMoves[clocks->vibratoMoveCount++] = static_cast<uint8_t>(n);
  }
}

}  // namespace fm
