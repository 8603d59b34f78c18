// Phase increments of the FM operators (see the header).
#include "fm/fm_frequency.h"

#include "fm/phase.h"

namespace fm {

void refreshIncrement(FmOperator* op, uint8_t pmSensitivity, uint8_t lfoCounter) {
  int32_t vibrato = vibratoOffset(op->fnumber, pmSensitivity, lfoCounter);
  op->increment = phaseIncrement(op->fnumber, op->block, vibrato, op->detune, op->keyCode, op->multiple)
                  << kPhaseWordShift;
}

void updateChannelVibrato(FmChannel* ch, uint8_t lfoCounter) {
  for (FmOperator& op : ch->op) refreshIncrement(&op, ch->pmSensitivity, lfoCounter);
}

}  // namespace fm
