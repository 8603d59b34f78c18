// FM engine: reset, the write of a register through its chip's map, and the stretches and
// blocks the samples are made in (CSM's key changes end a stretch; the clocks in fm_block and
// opm_lfo, the channels in fm_channels).
#include "fm/fm_engine.h"

#include <cstring>

#include "fm/csm.h"
#include "fm/envelope.h"
#include "fm/fm_block.h"
#include "fm/fm_channels.h"
#include "fm/fm_chips.h"
#include "fm/tables.h"

namespace fm {

void fmReset(FmEngine* fm, FmChip chip) {
  fmOperatorTables();  // built here, at power-on, rather than inside the first mix
  std::memset(fm, 0, sizeof *fm);
  fm->chip = chip;
  const FmChipRules& rules = fmChipRules(chip);
  lfoReset(&fm->lfo);
  fm->noise.shiftRegister = 1;
  // Without the six-channel bit every channel is heard from reset.
  fm->sixChannels = !chipHas(rules, kSixChannelBit);
  for (int index = 0; index < rules.channels; ++index) {
    FmChannel* ch = &fm->channel[index];
    ch->leftOn = ch->rightOn = true;
    ch->amShift = kTremoloOffShift;
    for (FmOperator& op : ch->op) {
      op.level = 1023;
      op.state = EnvelopeState::release;
      op.releaseRate = 1;
      op.sustainSpan = rules.sustainSpan;
      op.forcedOffLevel = rules.forcedOffLevel;
      op.silentAbove = rules.silentAbove;
      envelopeRefresh(&op);
    }
    rules.refreshChannel(fm, index);
  }
}

void fmWrite(FmEngine* fm, uint32_t address, uint8_t data) { fmChipRules(fm->chip).write(fm, address, data); }

void fmGenerate(FmEngine* fm, int32_t* stereo, int count) {
  const FmChipRules& rules = fmChipRules(fm->chip);
  const FmOperatorTables& tables = fmOperatorTables();
  // The envelope clock and the LFO are shared by all channels: step them first for a block of
  // samples, then let each channel run through the block on its own.
  BlockClocks clocks;
  for (int done = 0; done < count;) {
    const int stretch = rules.csmChannels ? csmStretch(fm, rules.csmChannels, count - done) : count - done;
    for (int made = 0; made < stretch;) {
      const int run = stretch - made < BlockClocks::kSamples ? stretch - made : BlockClocks::kSamples;
      rules.startBlock(fm, run, &clocks);
      fmRunChannels(tables, fm, clocks, run, stereo + 2 * (done + made));
      made += run;
    }
    timerACount(&fm->timerA, stretch);
    done += stretch;
  }
}

}  // namespace fm
