// The output stage behind the chip interface: the SSG's coupling-capacitor DC removal and board
// mix level, the sum with the digital output, and the conversion to the output rate.
#pragma once
#include <cstdint>

#include "dsp/resampler.h"
#include "ym2608/ym2608.h"

namespace ym2608 {

constexpr int kNativeChunk = 1024;

struct OutputStage {
  dsp::ResamplerFilter filters[3];  // for the clock dividers 72, 36 and 24
  bool interpolate;            // false: each frame takes the latest native sample
  uint32_t divider;            // the divider the timing below counts in
  dsp::ResamplerStep step;          // native samples per output frame
  int64_t nextInput;           // native sample index of the next frame's latest sample
  int32_t lag;                 // native samples the frames look back: 1 above the native rate
  uint64_t fraction;           // and its fractional position, in 1/stepDenominator
  int64_t generated;           // native samples made since the reset
  int64_t ssgDc;               // the coupling capacitor's charge, SSG units << 16
  int64_t ssgDcRight;          // the right side's, for an SSG with sides
  int32_t historyCount;        // native samples held in each side's history
  // The mixed native signal, saturated to 16 bits as the output will be.
  int16_t historyLeft[dsp::kResamplerMaxTaps + kNativeChunk];
  int16_t historyRight[dsp::kResamplerMaxTaps + kNativeChunk];
  int32_t digital[2 * kNativeChunk];
  int32_t ssg[kNativeChunk];
  int32_t ssgRight[kNativeChunk];
};

// Prepares the filters of the three clock dividers for the clock and output rate, allocating
// their tables (false when it cannot, and the stage then takes the latest native sample as with
// interpolation off). A filter is designed only once its divider is in use.
bool outputStageInit(OutputStage* stage, uint32_t clock, uint32_t outputRate, bool interpolate);
// The same filters as `model`'s, copied: for a stage at the model's clock and output rate.
bool outputStageInitLike(OutputStage* stage, const OutputStage& model, bool interpolate);
void outputStageFree(OutputStage* stage);
// Designs the filter of `divider` if it is not yet designed: called when a write selects it, so
// that the design is never part of a mix and nothing is allocated there.
void outputStageDesignFilter(OutputStage* stage, uint32_t divider);
// Clears the history, the DC removal and the fractional position: the state after a reset. The
// filter of the chip's divider is designed.
void outputStageReset(OutputStage* stage, const Ym2608& chip);
// An SSG volume change of `change` half-decibel steps: the capacitor's charge follows the new
// level, so that the DC that the SSG carries does not step.
void outputStageScaleSsgCharge(OutputStage* stage, int64_t change);
// The board's mix of one stretch of native samples: the SSG through the coupling capacitor
// (`ssgCharge` carries its charge from stretch to stretch) at the board's level, added to the
// digital sum and saturated to 16 bits. With `ssgRight` given the SSG has sides: `ssg` goes to
// the left only and `ssgRight` (with its own charge, `ssgChargeRight`) to the right.
void boardMix(int64_t* ssgCharge, const int32_t* digital, const int32_t* ssg, int count, int16_t* left,
              int16_t* right, const int32_t* ssgRight = nullptr, int64_t* ssgChargeRight = nullptr);
// Runs the chip for `frames` output frames and adds them to `buffer` (left, right pairs). On
// return the chip has made exactly the native samples before the one in which the frame after the
// last falls, so that the next writes reach that native sample, as the song's timing puts them.
void outputStageMix(OutputStage* stage, Ym2608* chip, int32_t* buffer, int32_t frames);

}  // namespace ym2608
