// The output of a chip that runs at one native rate, clock / divider: its output stage with the
// filter for that rate, and the settings it was made with, so that another chip at the same
// clock can copy the filter rather than design it again. Every chip device but the YM2608 (whose
// prescaler gives it three rates) keeps one.
#pragma once
#include <cstdint>

#include "dsp/output_stage.h"

namespace dsp {

struct DeviceOutput {
  OutputStage stage;
  uint32_t clock;
  uint32_t divider;
  uint32_t outputRate;
  bool interpolate;
  bool ready;  // init succeeded with a clock and a rate: mixes make frames
};

// Prepares and designs the filter for clock / divider to outputRate, or copies it from `model`
// when that has the same clock, divider, output rate and interpolation. A clock, divider or rate
// of 0 leaves the output silent (false). Without memory for the filter the stage still keeps
// time and takes the latest native sample (false as well).
bool deviceOutputInit(DeviceOutput* output, uint32_t clock, uint32_t divider, uint32_t outputRate,
                      bool interpolate, const DeviceOutput* model);
// Whether init with `output` as the model would copy its filter.
bool deviceOutputShares(const DeviceOutput& output, uint32_t clock, uint32_t divider, uint32_t outputRate,
                        bool interpolate);
void deviceOutputFree(DeviceOutput* output);
// The chip has been reset: the history and the position start again.
void deviceOutputReset(DeviceOutput* output);
// outputStageMix at the output's one rate; nothing before a successful init.
void deviceOutputMix(DeviceOutput* output, const NativeSource& source, int32_t* accumulator, int32_t frames);

}  // namespace dsp
