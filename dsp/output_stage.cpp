// The output stage (see the header).
#include "dsp/output_stage.h"

#include <cstring>

namespace dsp {

namespace {

// A full filter's reach, and one more for the one-sample lag above the native rate.
constexpr int32_t kHistoryKeep = kResamplerMaxTaps;

// The filter of `divider`; the first one for a divider the stage was not made for.
int32_t dividerIndex(const OutputStage& stage, uint32_t divider) {
  for (int32_t i = 0; i < stage.dividerCount; ++i) {
    if (stage.dividers[i] == divider) return i;
  }
  return 0;
}

const ResamplerFilter* activeFilter(const OutputStage& stage) {
  const ResamplerFilter& filter = stage.filters[dividerIndex(stage, stage.divider)];
  return stage.interpolate && filter.coefficients ? &filter : nullptr;
}

void setTiming(OutputStage* stage, uint32_t divider) {
  const ResamplerFilter& filter = stage->filters[dividerIndex(*stage, divider)];
  uint64_t oldDenominator = stage->step.denominator;
  stage->divider = divider;
  stage->step.whole = filter.stepNumerator / filter.stepDenominator;
  stage->step.remainder = filter.stepNumerator % filter.stepDenominator;
  stage->step.denominator = filter.stepDenominator;
  stage->fraction = oldDenominator ? stage->fraction * stage->step.denominator / oldDenominator : 0;
  // Above the native rate a frame can lie before the native sample that the writes after it
  // reach; frames then look one native sample further back, so that none needs that sample.
  int32_t lag = stage->step.whole == 0 ? 1 : 0;
  stage->nextInput += stage->lag - lag;
  stage->lag = lag;
}

// Native samples before the one in which the output frame `ahead` frames after the next one
// falls (the latest native sample at or before its instant): the writes made just before that
// frame reach that native sample first.
int64_t nativeBefore(const OutputStage& stage, int64_t ahead) {
  uint64_t fractions = stage.fraction + static_cast<uint64_t>(ahead) * stage.step.remainder;
  return stage.nextInput + stage.lag + ahead * static_cast<int64_t>(stage.step.whole) +
         static_cast<int64_t>(fractions / stage.step.denominator);
}

// With interpolation off: frames that take their latest native sample, as the filter's loop
// makes them (see resamplerAddFrames).
int32_t addLatestFrames(const ResamplerStep& step, const int16_t* left, const int16_t* right, ptrdiff_t end,
                        ResamplerCursor* cursor, int32_t* out, int32_t frames) {
  int32_t made = 0;
  for (; made < frames && cursor->newest < end; ++made) {
    out[2 * made] += left[cursor->newest];
    out[2 * made + 1] += right[cursor->newest];
    resamplerAdvance(step, cursor);
  }
  return made;
}

// Makes `count` native samples (at most a chunk) and appends them to the history.
void generate(OutputStage* stage, const NativeSource& source, int count) {
  if (stage->historyCount + count > kHistoryKeep + kNativeChunk) {
    int32_t drop = stage->historyCount - kHistoryKeep;
    std::memmove(stage->historyLeft, stage->historyLeft + drop, sizeof(int16_t) * kHistoryKeep);
    std::memmove(stage->historyRight, stage->historyRight + drop, sizeof(int16_t) * kHistoryKeep);
    stage->historyCount = kHistoryKeep;
  }
  source.render(source.context, stage->historyLeft + stage->historyCount,
                stage->historyRight + stage->historyCount, count);
  stage->historyCount += count;
  stage->generated += count;
}

// Brings the native stream up to `target` samples, a chunk at a time.
void generateUpTo(OutputStage* stage, const NativeSource& source, int64_t target) {
  while (stage->generated < target) {
    int64_t count = target - stage->generated;
    generate(stage, source, static_cast<int>(count < kNativeChunk ? count : kNativeChunk));
  }
}

}  // namespace

bool outputStageInit(OutputStage* stage, uint32_t clock, const uint32_t* dividers, int32_t count,
                     uint32_t outputRate, bool interpolate) {
  outputStageFree(stage);
  stage->interpolate = interpolate;
  stage->dividerCount = count < kMostDividers ? count : kMostDividers;
  bool ok = true;
  for (int32_t i = 0; i < stage->dividerCount; ++i) {
    stage->dividers[i] = dividers[i];
    if (!resamplerPrepare(&stage->filters[i], clock, dividers[i], outputRate)) ok = false;
  }
  return ok;
}

void outputStageDesignFilter(OutputStage* stage, uint32_t divider) {
  if (stage->interpolate) resamplerDesign(&stage->filters[dividerIndex(*stage, divider)]);
}

bool outputStageInitLike(OutputStage* stage, const OutputStage& model, bool interpolate) {
  outputStageFree(stage);
  stage->interpolate = interpolate;
  stage->dividerCount = model.dividerCount;
  bool ok = true;
  for (int32_t i = 0; i < model.dividerCount; ++i) {
    stage->dividers[i] = model.dividers[i];
    if (!resamplerCopy(&stage->filters[i], model.filters[i])) ok = false;
  }
  return ok;
}

void outputStageFree(OutputStage* stage) {
  for (ResamplerFilter& filter : stage->filters) resamplerFree(&filter);
}

void outputStageReset(OutputStage* stage, uint32_t divider) {
  outputStageDesignFilter(stage, divider);
  stage->step.denominator = 0;
  stage->fraction = 0;
  stage->nextInput = 0;
  stage->lag = 0;
  setTiming(stage, divider);
  stage->generated = 0;
  std::memset(stage->historyLeft, 0, sizeof stage->historyLeft);
  std::memset(stage->historyRight, 0, sizeof stage->historyRight);
  stage->historyCount = kHistoryKeep;  // silence before the reset
}

void outputStageMix(OutputStage* stage, uint32_t divider, const NativeSource& source, int32_t* buffer,
                    int32_t frames) {
  if (!buffer || frames <= 0 || stage->step.denominator == 0) return;
  if (divider != stage->divider) setTiming(stage, divider);
  const ResamplerFilter* filter = activeFilter(*stage);
  // The writes after this call reach the native sample in which the frame after it falls, so
  // exactly the samples before that one are made, and no more.
  const int64_t boundary = nativeBefore(*stage, frames);
  while (frames > 0) {
    if (stage->nextInput >= stage->generated) {
      int64_t target = stage->generated + kNativeChunk;
      generateUpTo(stage, source, target < boundary ? target : boundary);
    }
    const int64_t historyStart = stage->generated - stage->historyCount;
    // Within the history, moved on by at most a frame's step: a cursor of 32 bits (see
    // ResamplerCursor).
    ResamplerCursor cursor{static_cast<ptrdiff_t>(stage->nextInput - historyStart),
                           static_cast<uint32_t>(stage->fraction)};
    const int32_t made =
        filter ? resamplerAddFrames(*filter, stage->step, stage->historyLeft, stage->historyRight,
                               stage->historyCount, &cursor, buffer, frames)
               : addLatestFrames(stage->step, stage->historyLeft, stage->historyRight, stage->historyCount, &cursor,
                                 buffer, frames);
    stage->nextInput = cursor.newest + historyStart;
    stage->fraction = cursor.fraction;
    buffer += 2 * made;
    frames -= made;
  }
  generateUpTo(stage, source, boundary);
}

}  // namespace dsp
