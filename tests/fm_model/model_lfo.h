// The model's LFOs and the OPM's noise generator, each stepped once per sample before the
// operators, and the tremolo a channel's AMS lets through.
#pragma once
#include <cstdint>

#include "fm_model.h"

namespace fm_model {

// OPN: register 0x22. Switching the LFO on restarts its count; switching it off holds the
// counter at 0.
void opnLfoWrite(FmModel* model, uint8_t data);
// OPN: the counter steps every period; lfoAm becomes the counter's tremolo.
void opnLfoStep(FmModel* model);
uint32_t opnTremolo(const FmModel& model, const ModelChannel& channel);

// OPM: two noise steps, then the LFO's phase, the noise waveform's snapshot, and this sample's
// AM and PM values.
void opmNoiseAndLfoStep(FmModel* model);
uint32_t opmTremolo(const FmModel& model, const ModelChannel& channel);

}  // namespace fm_model
