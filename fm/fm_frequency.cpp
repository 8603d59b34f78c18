// Phase increments of the FM operators (see the header).
#include "fm/fm_frequency.h"

#include "fm/phase.h"

namespace fm {

// Reads the operator's own F-number, block and key code, which must be up to date before the call;
// unlike the OPM's version, it sets none of them.
void refreshIncrement(FmOperator* op, uint8_t pmSensitivity, uint8_t lfoCounter) {
  int32_t vibrato = vibratoOffset(op->fnumber, pmSensitivity, lfoCounter);
  op->increment = phaseIncrement(op->fnumber, op->block, vibrato, op->detune, op->keyCode, op->multiple)
                  << kPhaseWordShift;
}

void opnChannelVibrato(FmChannel* ch, int32_t lfoCounter) {
  for (FmOperator& op : ch->op) refreshIncrement(&op, ch->pmSensitivity, static_cast<uint8_t>(lfoCounter));
}

void opmRefreshIncrement(FmOperator* op, const FmChannel& ch, int32_t pm) {
  // Only the key code is stored here; the envelope rates are not recomputed. The increment below
  // takes the channel's full key code and fraction instead.
  op->keyCode = opmKeyCode(ch.keyCode);
  op->increment = opmPhaseIncrement(ch.keyCode, ch.keyFraction, op->coarseDetune,
                                    opmVibratoOffset(pm, ch.pmSensitivity), op->detune, op->multiple)
                  << kPhaseWordShift;
}

// The operators share pitch and PM value, differing only by their detunes and multiple.
void opmChannelVibrato(FmChannel* ch, int32_t pm) {
  for (FmOperator& op : ch->op) opmRefreshIncrement(&op, *ch, pm);
}

}  // namespace fm
