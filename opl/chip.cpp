// The chip's sample loop: blocks of samples between the points where something shared changes
// (a vibrato step, a CSM key-on), each with the keys taken at its start.
#include "opl/chip.h"

#include "opl/block.h"
#include "opl/channels.h"
#include "opl/keys.h"
#include "opl/lfo.h"

namespace opl {

namespace {

constexpr uint32_t kVibratoStepSamples = 1024;

}  // namespace

void Chip::generate(int32_t* out, int frames) {
  BlockInputs inputs;
  while (frames > 0) {
    int count = frames < kBlockSamples ? frames : kBlockSamples;
    // A CSM key-on lasts one sample; the keys are taken again after it.
    if (keysChanged && takeKeys(this)) count = 1;
    const int toVibratoStep = static_cast<int>(kVibratoStepSamples - sample % kVibratoStepSamples);
    if (count > toVibratoStep) count = toVibratoStep;
    const int toCsm = samplesToCsmKeyOn(*this);
    if (toCsm > 0 && count > toCsm) count = toCsm;
    prepareBlock(this, count, &inputs);
    mixBlock(this, inputs, count, out);
    out += count * outputsPerFrame(variant);
    frames -= count;
    sample += static_cast<uint32_t>(count);
    tremoloCounter = (tremoloCounter + static_cast<uint32_t>(count)) % kTremoloPeriod;
    advanceTimer(this, count);
  }
}

}  // namespace opl
