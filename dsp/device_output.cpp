// The output of a chip at one native rate (see the header).
#include "dsp/device_output.h"

namespace dsp {

// Requires `ready` as well as equal settings, because an output whose init returned early, or that
// has been freed, holds no filter to copy.
bool deviceOutputShares(const DeviceOutput& output, uint32_t clock, uint32_t divider, uint32_t outputRate,
                        bool interpolate) {
  return output.ready && output.clock == clock && output.divider == divider &&
         output.outputRate == outputRate && output.interpolate == interpolate;
}

bool deviceOutputInit(DeviceOutput* output, uint32_t clock, uint32_t divider, uint32_t outputRate,
                      bool interpolate, const DeviceOutput* model) {
  // Cleared first, so that after the early return below resets and mixes do nothing.
  output->ready = false;
  if (clock == 0 || divider == 0 || outputRate == 0) return false;
  bool ok;
  // outputStageInitLike frees the target's filters before copying, so an output cannot be its own
  // model.
  if (model && model != output && deviceOutputShares(*model, clock, divider, outputRate, interpolate)) {
    ok = outputStageInitLike(&output->stage, model->stage, interpolate);
  } else {
    ok = outputStageInit(&output->stage, clock, &divider, 1, outputRate, interpolate);
  }
  output->clock = clock;
  output->divider = divider;
  output->outputRate = outputRate;
  output->interpolate = interpolate;
  // Designs the filter if interpolating and sets the step, which outputStageMix needs before it
  // makes frames.
  outputStageReset(&output->stage, divider);
  // Set even when `ok` is false, since the stage can still run without a filter.
  output->ready = true;
  return ok;
}

void deviceOutputFree(DeviceOutput* output) {
  outputStageFree(&output->stage);
  output->ready = false;
}

void deviceOutputReset(DeviceOutput* output) {
  if (output->ready) outputStageReset(&output->stage, output->divider);
}

void deviceOutputMix(DeviceOutput* output, const NativeSource& source, int32_t* accumulator, int32_t frames) {
  if (output->ready) outputStageMix(&output->stage, output->divider, source, accumulator, frames);
}

}  // namespace dsp
