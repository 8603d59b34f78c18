// Phase increments of the FM operators: F-number, block, detune and multiple, moved by the
// channel's vibrato at the LFO's position.
#pragma once
#include <cstdint>

#include "fm/fm_engine.h"

namespace fm {

void refreshIncrement(FmOperator* op, uint8_t pmSensitivity, uint8_t lfoCounter);
// Every operator of the channel at the vibrato of LFO counter value `lfoCounter`.
void updateChannelVibrato(FmChannel* ch, uint8_t lfoCounter);

}  // namespace fm
