// The FM channels' shared clocks through a block (see the header).
#include "fm/fm_block.h"

#include <algorithm>
#include <cstring>

#include "fm/lfo.h"

namespace fm {

void fmStartBlock(FmEngine* fm, int run, BlockClocks* clocks) {
  // The envelope ticks on every third sample: the first after the divider's remaining count.
  const int firstTick = 2 - static_cast<int>(fm->envelopeDivider);
  clocks->firstTick = firstTick < run ? firstTick : BlockClocks::kSamples;
  clocks->ticks = firstTick < run ? (run - firstTick + 2) / 3 : 0;
  clocks->firstTickNumber = fm->envelopeCounter + 1;
  fm->envelopeCounter += static_cast<uint32_t>(clocks->ticks);
  clocks->vibratoMoveCount = 0;
  fm->envelopeDivider = (fm->envelopeDivider + static_cast<uint32_t>(run)) % 3;
  std::memset(clocks->lfoCounter, fm->lfo.counter, sizeof clocks->lfoCounter);
  std::memset(clocks->tremolo, static_cast<int>(lfoTremolo(fm->lfo.counter)), sizeof clocks->tremolo);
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
    const uint32_t held = std::min(static_cast<uint32_t>(run - n), lfoSamplesToStep(fm->lfo));
    std::memset(clocks->lfoCounter + n, fm->lfo.counter, held);
    std::memset(clocks->tremolo + n, static_cast<int>(lfoTremolo(fm->lfo.counter)), held);
    ++n;
  }
}

}  // namespace fm
