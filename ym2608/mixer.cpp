// Output stage (see the header).
#include "ym2608/mixer.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "dsp/portable_math.h"
#include "dsp/saturate.h"

namespace ym2608 {

namespace {

constexpr uint32_t kDividers[3] = {72, 36, 24};
// A full filter's reach, and one more for the one-sample lag above the native rate.
constexpr int32_t kHistoryKeep = dsp::kResamplerMaxTaps;
// The coupling capacitor: a one-pole high-pass with its corner near 2 Hz at the native rate.
constexpr int kDcShift = 12;
// The board mixes the SSG at 0.2 of its raw scale (13107 / 65536).
constexpr int32_t kSsgMixQ16 = 13107;

int dividerIndex(uint32_t divider) { return divider == 36 ? 1 : (divider == 24 ? 2 : 0); }

const dsp::ResamplerFilter* activeFilter(const OutputStage& stage) {
  const dsp::ResamplerFilter& filter = stage.filters[dividerIndex(stage.divider)];
  return stage.interpolate && filter.coefficients ? &filter : nullptr;
}

void setTiming(OutputStage* stage, uint32_t divider) {
  const dsp::ResamplerFilter& filter = stage->filters[dividerIndex(divider)];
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
// makes them (see dsp::resamplerAddFrames).
int32_t addLatestFrames(const dsp::ResamplerStep& step, const int16_t* left, const int16_t* right, int64_t end,
                        dsp::ResamplerCursor* cursor, int32_t* out, int32_t frames) {
  int32_t made = 0;
  for (; made < frames && cursor->newest < end; ++made) {
    out[2 * made] += left[cursor->newest];
    out[2 * made + 1] += right[cursor->newest];
    dsp::resamplerAdvance(step, cursor);
  }
  return made;
}

// Makes `count` native samples (at most a chunk) and appends their board mix to the history.
void generate(OutputStage* stage, Ym2608* chip, int count) {
  if (stage->historyCount + count > kHistoryKeep + kNativeChunk) {
    int32_t drop = stage->historyCount - kHistoryKeep;
    std::memmove(stage->historyLeft, stage->historyLeft + drop, sizeof(int16_t) * kHistoryKeep);
    std::memmove(stage->historyRight, stage->historyRight + drop, sizeof(int16_t) * kHistoryKeep);
    stage->historyCount = kHistoryKeep;
  }
  const bool sides = ssg::ssgHasSides(chip->ssg);
  ym2608Generate(chip, stage->digital, stage->ssg, count, stage->ssgRight);
  boardMix(&stage->ssgDc, stage->digital, stage->ssg, count, stage->historyLeft + stage->historyCount,
           stage->historyRight + stage->historyCount, sides ? stage->ssgRight : nullptr,
           &stage->ssgDcRight);
  stage->historyCount += count;
  stage->generated += count;
}

// Brings the native stream up to `target` samples, a chunk at a time.
void generateUpTo(OutputStage* stage, Ym2608* chip, int64_t target) {
  while (stage->generated < target) {
    int64_t count = target - stage->generated;
    generate(stage, chip, static_cast<int>(count < kNativeChunk ? count : kNativeChunk));
  }
}

// The coupling capacitor, per SSG sample with raw = sample << 16 and h = 1 << (kDcShift - 1):
// the charge dc moves by (raw - dc + h) >> kDcShift, and the coupled value
// (raw - dc + 32768) >> 16, taken after the move, reaches the board at its mix level.
constexpr int64_t kDcHalf = int64_t{1} << (kDcShift - 1);

// Whether the SSG holds one level through the stretch with the capacitor at rest at it, so that
// every coupled value is 0 and the charge stays. With d = raw - dc: for -h <= d < h the move is
// (d + h) >> kDcShift = 0, since 0 <= d + h < 2h; the coupled value (d + 32768) >> 16 is 0, since
// h <= 32768 puts d + 32768 in [0, 65536); and 0 at the mix level is (0 + 32768) >> 16 = 0. A
// steady level's charge comes to rest there: outside the range each move is towards it.
bool ssgAtRest(int64_t dc, const int32_t* ssg, int count) {
  const int64_t offset = (static_cast<int64_t>(ssg[0]) << 16) - dc;
  if (offset < -kDcHalf || offset >= kDcHalf) return false;
  int32_t differs = 0;  // no early exit, so the compiler's vector code scans the stretch
  for (int i = 1; i < count; ++i) differs |= ssg[i] ^ ssg[0];
  return differs == 0;
}

// One side's SSG through its capacitor into `mixed`, a stretch at a time: the charge makes this
// a chain from sample to sample, so it is kept apart from the sums, which vector code can take.
void coupleSsg(int64_t* charge, const int32_t* ssg, int count, int32_t* mixed) {
  if (ssgAtRest(*charge, ssg, count)) {
    std::memset(mixed, 0, sizeof(int32_t) * static_cast<size_t>(count));
    return;
  }
  // The chain carries a = raw - dc + h after each move rather than dc: with g = a plus the step
  // in raw from the sample before, g is raw - dc + h before the move, so the next a is
  // g - (g >> kDcShift), and the coupled value is (a - h + 32768) >> 16. That is three
  // operations from sample to sample in place of four; dc = raw + h - a at the end.
  int64_t previousRaw = static_cast<int64_t>(ssg[0]) << 16;
  int64_t after = previousRaw - *charge + kDcHalf;
  for (int i = 0; i < count; ++i) {
    const int64_t raw = static_cast<int64_t>(ssg[i]) << 16;
    const int64_t before = after + (raw - previousRaw);
    after = before - (before >> kDcShift);
    previousRaw = raw;
    const int32_t coupled = static_cast<int32_t>((after - kDcHalf + 32768) >> 16);
    mixed[i] = static_cast<int32_t>((static_cast<int64_t>(coupled) * kSsgMixQ16 + 32768) >> 16);
  }
  *charge = previousRaw + kDcHalf - after;
}

#ifdef __SSE2__
// Four samples of the sum with the digital pairs, saturated as dsp::saturate16 does by the signed
// pack, and parted into the two sides.
inline void mixFour(const int32_t* digital, const int32_t* ssgLeft, const int32_t* ssgRight, int16_t* left,
                    int16_t* right) {
  const __m128i ssgL = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ssgLeft));
  const __m128i ssgR = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ssgRight));
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digital));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digital + 4));
  __m128i pairs = _mm_packs_epi32(_mm_add_epi32(first, _mm_unpacklo_epi32(ssgL, ssgR)),
                                  _mm_add_epi32(second, _mm_unpackhi_epi32(ssgL, ssgR)));
  // Left, right, left, right... to the four lefts, then the four rights.
  pairs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
  pairs = _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(left), pairs);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(right), _mm_unpackhi_epi64(pairs, pairs));
}
#endif

}  // namespace

void boardMix(int64_t* ssgCharge, const int32_t* digital, const int32_t* ssg, int count, int16_t* left,
              int16_t* right, const int32_t* ssgRight, int64_t* ssgChargeRight) {
  constexpr int kStretch = 256;
  int32_t mixedLeft[kStretch], mixedRight[kStretch];
  for (int done = 0; done < count; done += kStretch) {
    const int n = count - done < kStretch ? count - done : kStretch;
    coupleSsg(ssgCharge, ssg + done, n, mixedLeft);
    if (ssgRight) coupleSsg(ssgChargeRight, ssgRight + done, n, mixedRight);
    const int32_t* toRight = ssgRight ? mixedRight : mixedLeft;
    const int32_t* sums = digital + 2 * done;
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) mixFour(sums + 2 * i, mixedLeft + i, toRight + i, left + done + i, right + done + i);
#endif
    for (; i < n; ++i) {
      left[done + i] = dsp::saturate16(sums[2 * i] + mixedLeft[i]);
      right[done + i] = dsp::saturate16(sums[2 * i + 1] + toRight[i]);
    }
  }
}

bool outputStageInit(OutputStage* stage, uint32_t clock, uint32_t outputRate, bool interpolate) {
  outputStageFree(stage);
  stage->interpolate = interpolate;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (!dsp::resamplerPrepare(&stage->filters[i], clock, kDividers[i], outputRate)) ok = false;
  }
  return ok;
}

void outputStageDesignFilter(OutputStage* stage, uint32_t divider) {
  if (stage->interpolate) dsp::resamplerDesign(&stage->filters[dividerIndex(divider)]);
}

bool outputStageInitLike(OutputStage* stage, const OutputStage& model, bool interpolate) {
  outputStageFree(stage);
  stage->interpolate = interpolate;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (!dsp::resamplerCopy(&stage->filters[i], model.filters[i])) ok = false;
  }
  return ok;
}

void outputStageFree(OutputStage* stage) {
  for (dsp::ResamplerFilter& filter : stage->filters) dsp::resamplerFree(&filter);
}

void outputStageReset(OutputStage* stage, const Ym2608& chip) {
  outputStageDesignFilter(stage, ym2608Divider(chip));
  stage->step.denominator = 0;
  stage->fraction = 0;
  stage->nextInput = 0;
  stage->lag = 0;
  setTiming(stage, ym2608Divider(chip));
  stage->generated = 0;
  stage->ssgDc = 0;
  stage->ssgDcRight = 0;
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
  const double factor = dsp::portableExp(ln10 * static_cast<double>(change) / 40);
  const double limit = static_cast<double>(INT64_C(1) << 48);
  int64_t* const charges[2] = {&stage->ssgDc, &stage->ssgDcRight};
  for (int64_t* dc : charges) {
    const double charge = static_cast<double>(*dc) * factor;
    *dc = static_cast<int64_t>(charge > limit ? limit : (charge < -limit ? -limit : charge));
  }
}

void outputStageMix(OutputStage* stage, Ym2608* chip, int32_t* buffer, int32_t frames) {
  if (!buffer || frames <= 0 || stage->step.denominator == 0) return;
  if (ym2608Divider(*chip) != stage->divider) setTiming(stage, ym2608Divider(*chip));
  const dsp::ResamplerFilter* filter = activeFilter(*stage);
  // The writes after this call reach the native sample in which the frame after it falls, so
  // exactly the samples before that one are made, and no more.
  const int64_t boundary = nativeBefore(*stage, frames);
  while (frames > 0) {
    if (stage->nextInput >= stage->generated) {
      int64_t target = stage->generated + kNativeChunk;
      generateUpTo(stage, chip, target < boundary ? target : boundary);
    }
    const int64_t historyStart = stage->generated - stage->historyCount;
    dsp::ResamplerCursor cursor{stage->nextInput - historyStart, stage->fraction};
    const int32_t made =
        filter ? dsp::resamplerAddFrames(*filter, stage->step, stage->historyLeft, stage->historyRight,
                                    stage->historyCount, &cursor, buffer, frames)
               : addLatestFrames(stage->step, stage->historyLeft, stage->historyRight, stage->historyCount, &cursor,
                                 buffer, frames);
    stage->nextInput = cursor.newest + historyStart;
    stage->fraction = cursor.fraction;
    buffer += 2 * made;
    frames -= made;
  }
  generateUpTo(stage, chip, boundary);
}

}  // namespace ym2608
