// Phase increments of the FM operators: the OPN's from F-number, block, detune and multiple, the
// OPM's from key code, key fraction, both detunes and multiple, each moved by the channel's
// vibrato at the LFO's value.
#pragma once
#include <cstdint>

#include "fm/fm_engine.h"

namespace fm {

// OPN: at LFO counter value `lfoCounter`.
void refreshIncrement(FmOperator* op, uint8_t pmSensitivity, uint8_t lfoCounter);
void opnChannelVibrato(FmChannel* ch, int32_t lfoCounter);
// OPM: at the LFO's PM value `pm`; the operator's key code becomes the channel's.
void opmRefreshIncrement(FmOperator* op, const FmChannel& ch, int32_t pm);
void opmChannelVibrato(FmChannel* ch, int32_t pm);

}  // namespace fm
