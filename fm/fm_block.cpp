// The FM channels' shared clocks through a block (see the header); the OPM's LFO and noise are in
// opm_lfo.cpp.
#include "fm/fm_block.h"

#include <algorithm>

#include "fm/fm_frequency.h"
#include "fm/lfo.h"

namespace fm {

void startEnvelopeClock(FmEngine* fm, int run, BlockClocks* clocks) {
  // The envelope ticks on every third sample: the first after the divider's remaining count.
  const int firstTick = 2 - static_cast<int>(fm->envelopeDivider);
  clocks->firstTick = firstTick < run ? firstTick : BlockClocks::kSamples;
  clocks->ticks = firstTick < run ? (run - firstTick + 2) / 3 : 0;
  clocks->firstTickNumber = fm->envelopeCounter + 1;
  fm->envelopeCounter += static_cast<uint32_t>(clocks->ticks);
  clocks->vibratoMoveCount = 0;
  fm->envelopeDivider = (fm->envelopeDivider + static_cast<uint32_t>(run)) % 3;
}

void opnStartBlock(FmEngine* fm, int run, BlockClocks* clocks) {
  startEnvelopeClock(fm, run, clocks);
  clocks->moveVibrato = opnChannelVibrato;
  std::fill(clocks->vibrato, clocks->vibrato + run, static_cast<int16_t>(fm->lfo.counter));
  std::fill(clocks->tremolo, clocks->tremolo + run, static_cast<uint16_t>(lfoTremolo(fm->lfo.counter)));
  // An enabled LFO holds its counter between steps: the samples from a step up to the next one
  // take the new value.
  for (int n = 0; fm->lfo.enabled && n < run;) {
    const uint32_t toStep = lfoSamplesToStep(fm->lfo);
    if (toStep > static_cast<uint32_t>(run - n)) {
      lfoAdvanceBy(&fm->lfo, static_cast<uint32_t>(run - n));
      break;
    }
    n += static_cast<int>(toStep) - 1;
    if (lfoAdvanceBy(&fm->lfo, toStep)) clocks->vibratoMoves[clocks->vibratoMoveCount++] = static_cast<uint8_t>(n);
    const int held = static_cast<int>(std::min(static_cast<uint32_t>(run - n), lfoSamplesToStep(fm->lfo)));
    std::fill(clocks->vibrato + n, clocks->vibrato + n + held, static_cast<int16_t>(fm->lfo.counter));
    std::fill(clocks->tremolo + n, clocks->tremolo + n + held, static_cast<uint16_t>(lfoTremolo(fm->lfo.counter)));
    ++n;
  }
}

}  // namespace fm
