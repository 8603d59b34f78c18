// Output stage (see the header).
#include "ym2608/mixer.h"

#include <cstring>

#include "ym2608/portable_math.h"

namespace {

constexpr uint32_t kDividers[3] = {72, 36, 24};
constexpr int32_t kHistoryKeep = kResamplerMaxTaps - 1;
// The coupling capacitor: a one-pole high-pass with its corner near 2 Hz at the native rate.
constexpr int kDcShift = 12;
// The board mixes the SSG at 0.2 of its raw scale (13107 / 65536).
constexpr int32_t kSsgMixQ16 = 13107;

inline int16_t saturate16(int32_t value) {
  return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

int dividerIndex(uint32_t divider) { return divider == 36 ? 1 : (divider == 24 ? 2 : 0); }

const ResamplerFilter* activeFilter(const OutputStage& stage) {
  const ResamplerFilter& filter = stage.filters[dividerIndex(stage.divider)];
  return stage.interpolate && filter.coefficients ? &filter : nullptr;
}

void setTiming(OutputStage* stage, uint32_t divider) {
  const ResamplerFilter& filter = stage->filters[dividerIndex(divider)];
  uint64_t oldDenominator = stage->stepDenominator;
  stage->divider = divider;
  stage->stepWhole = filter.stepNumerator / filter.stepDenominator;
  stage->stepRemainder = filter.stepNumerator % filter.stepDenominator;
  stage->stepDenominator = filter.stepDenominator;
  stage->fraction = oldDenominator ? stage->fraction * stage->stepDenominator / oldDenominator : 0;
}

void advanceFrame(OutputStage* stage) {
  stage->fraction += stage->stepRemainder;
  stage->nextInput += static_cast<int64_t>(stage->stepWhole);
  if (stage->fraction >= stage->stepDenominator) {
    stage->fraction -= stage->stepDenominator;
    ++stage->nextInput;
  }
}

// Native sample index of the latest sample of the frame `ahead` frames after the next one.
int64_t inputAhead(const OutputStage& stage, int64_t ahead) {
  uint64_t fractions = stage.fraction + static_cast<uint64_t>(ahead) * stage.stepRemainder;
  return stage.nextInput + ahead * static_cast<int64_t>(stage.stepWhole) +
         static_cast<int64_t>(fractions / stage.stepDenominator);
}

// Makes `count` native samples and appends digital + board-mixed SSG to the history.
void generate(OutputStage* stage, Ym2608* chip, int count) {
  if (stage->historyCount + count > kHistoryKeep + kNativeChunk) {
    int32_t drop = stage->historyCount - kHistoryKeep;
    std::memmove(stage->historyLeft, stage->historyLeft + drop, sizeof(int16_t) * kHistoryKeep);
    std::memmove(stage->historyRight, stage->historyRight + drop, sizeof(int16_t) * kHistoryKeep);
    stage->historyCount = kHistoryKeep;
  }
  ym2608Generate(chip, stage->digital, stage->ssg, count);
  int16_t* left = stage->historyLeft + stage->historyCount;
  int16_t* right = stage->historyRight + stage->historyCount;
  int64_t dc = stage->ssgDc;
  for (int i = 0; i < count; ++i) {
    int64_t raw = static_cast<int64_t>(stage->ssg[i]) << 16;
    dc += (raw - dc + (1 << (kDcShift - 1))) >> kDcShift;
    int32_t coupled = static_cast<int32_t>((raw - dc + 32768) >> 16);
    int32_t mixed = static_cast<int32_t>((static_cast<int64_t>(coupled) * kSsgMixQ16 + 32768) >> 16);
    left[i] = saturate16(stage->digital[2 * i] + mixed);
    right[i] = saturate16(stage->digital[2 * i + 1] + mixed);
  }
  stage->ssgDc = dc;
  stage->historyCount += count;
  stage->generated += count;
}

}  // namespace

bool outputStageInit(OutputStage* stage, uint32_t clock, uint32_t outputRate, bool interpolate) {
  outputStageFree(stage);
  stage->interpolate = interpolate;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (!resamplerBuild(&stage->filters[i], clock, kDividers[i], outputRate)) ok = false;
  }
  return ok;
}

void outputStageFree(OutputStage* stage) {
  for (ResamplerFilter& filter : stage->filters) resamplerFree(&filter);
}

void outputStageReset(OutputStage* stage, const Ym2608& chip) {
  stage->stepDenominator = 0;
  stage->fraction = 0;
  setTiming(stage, ym2608Divider(chip));
  stage->nextInput = 0;
  stage->generated = 0;
  stage->ssgDc = 0;
  std::memset(stage->historyLeft, 0, sizeof stage->historyLeft);
  std::memset(stage->historyRight, 0, sizeof stage->historyRight);
  stage->historyCount = kHistoryKeep;  // silence before the reset
}

void outputStageScaleSsgCharge(OutputStage* stage, int64_t change) {
  if (change == 0) return;
  // Beyond 200 dB either way the levels are 0 or saturated; keep the factor finite.
  if (change > 400) change = 400;
  if (change < -400) change = -400;
  const double ln10 = 2.302585092994045684017991;
  double charge = static_cast<double>(stage->ssgDc) * portableExp(ln10 * static_cast<double>(change) / 40);
  const double limit = static_cast<double>(INT64_C(1) << 48);
  stage->ssgDc = static_cast<int64_t>(charge > limit ? limit : (charge < -limit ? -limit : charge));
}

void outputStageMix(OutputStage* stage, Ym2608* chip, int32_t* buffer, int32_t frames) {
  if (!buffer || frames <= 0 || stage->stepDenominator == 0) return;
  if (ym2608Divider(*chip) != stage->divider) setTiming(stage, ym2608Divider(*chip));
  const ResamplerFilter* filter = activeFilter(*stage);
  while (frames > 0) {
    if (stage->nextInput >= stage->generated) {
      // Only as many native samples as this call's frames use, so that the next writes still
      // land before the samples after them; at most a chunk, and at least the next frame's.
      int64_t ahead = frames - 1 < kNativeChunk ? frames - 1 : kNativeChunk;
      int64_t needed = inputAhead(*stage, ahead) + 1 - stage->generated;
      generate(stage, chip, static_cast<int>(needed < kNativeChunk ? needed : kNativeChunk));
    }
    int64_t historyStart = stage->generated - stage->historyCount;
    while (frames > 0 && stage->nextInput < stage->generated) {
      int64_t newest = stage->nextInput - historyStart;
      if (filter) {
        const int16_t* coefficients = resamplerPhase(*filter, stage->fraction);
        int64_t oldest = newest - filter->taps + 1;
        int32_t left, right;
        resamplerDotStereo(stage->historyLeft + oldest, stage->historyRight + oldest, coefficients, filter->taps,
                           filter->coefficientBits, &left, &right);
        buffer[0] += left;
        buffer[1] += right;
      } else {
        buffer[0] += stage->historyLeft[newest];
        buffer[1] += stage->historyRight[newest];
      }
      buffer += 2;
      --frames;
      advanceFrame(stage);
    }
  }
}
