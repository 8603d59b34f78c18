// The board's mix (see the header).
#include "dsp/board_mix.h"

#include <cstring>
#include <initializer_list>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "dsp/portable_math.h"
#include "dsp/saturate.h"

namespace dsp {

namespace {

// The coupling capacitor: a one-pole high-pass with its corner near 2 Hz at the native rate.
constexpr int kDcShift = 12;
// The board mixes the SSG at 0.2 of its raw scale (13107 / 65536).
constexpr int32_t kSsgMixQ16 = 13107;

// The coupling capacitor, per SSG sample with raw = sample << 16 and h = 1 << (kDcShift - 1):
// the charge dc moves by (raw - dc + h) >> kDcShift, and the coupled value
// (raw - dc + 32768) >> 16, taken after the move, reaches the board at its mix level.
constexpr int32_t kDcHalf = int32_t{1} << (kDcShift - 1);

// The SSG's sums at the DAC's own levels are at most 32764 (three channels at 16382, times
// 2/3); above that only a raised SSG volume takes them.
constexpr int32_t kNarrowSampleMask = ~int32_t{0x7FFF};
// The highest charge of the 32-bit chain: the top of a sample of 15 bits.
constexpr int64_t kNarrowChargeTop = int64_t{0x7FFF} << 16;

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

// Whether the chain of a stretch fits 32 bits: every sample in [0, 32767] and the charge in
// [0, 32767 << 16]. Each move takes dc towards raw and never past it (for d = raw - dc >= 1 the
// move is at most (d + h) >> kDcShift <= d, for d <= -1 at least d + 1), so the charge stays in
// the range of the samples' raws, and raw - dc + 32768 stays within +-(2^31 - 2^15). The coupled
// value is then within 16 bits, and its product with the mix level within 29.
bool chainFitsNarrow(int64_t dc, const int32_t* ssg, int count) {
  if (dc < 0 || dc > kNarrowChargeTop) return false;
  int32_t bits = 0;
  for (int i = 0; i < count; ++i) bits |= ssg[i];
  return (bits & kNarrowSampleMask) == 0;
}

// The capacitor through a stretch in the integer type `Word`: int32_t where chainFitsNarrow
// holds (32-bit targets then keep the chain in one register), int64_t for any other.
template <typename Word>
void runCapacitor(int64_t* charge, const int32_t* ssg, int count, int32_t* mixed) {
  Word dc = static_cast<Word>(*charge);
  for (int i = 0; i < count; ++i) {
    const Word raw = static_cast<Word>(ssg[i]) << 16;
    dc += (raw - dc + kDcHalf) >> kDcShift;
    const int32_t coupled = static_cast<int32_t>((raw - dc + 32768) >> 16);
    mixed[i] = static_cast<int32_t>((static_cast<Word>(coupled) * kSsgMixQ16 + 32768) >> 16);
  }
  *charge = dc;
}

// One side's SSG through its capacitor into `mixed`, a stretch at a time: the charge makes this
// a chain from sample to sample, so it is kept apart from the sums, which vector code can take.
void coupleSsg(int64_t* charge, const int32_t* ssg, int count, int32_t* mixed) {
  if (ssgAtRest(*charge, ssg, count)) {
    std::memset(mixed, 0, sizeof(int32_t) * static_cast<size_t>(count));
  } else if (chainFitsNarrow(*charge, ssg, count)) {
    runCapacitor<int32_t>(charge, ssg, count, mixed);
  } else {
    runCapacitor<int64_t>(charge, ssg, count, mixed);
  }
}

#ifdef __SSE2__
// Four samples of the sum with the digital pairs, saturated as saturate16 does by the signed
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

void boardMix(BoardCharges* charges, const int32_t* digital, const int32_t* ssg, const int32_t* ssgRight,
              int count, int16_t* left, int16_t* right) {
  constexpr int kStretch = 256;
  int32_t mixedLeft[kStretch], mixedRight[kStretch];
  for (int done = 0; done < count; done += kStretch) {
    const int n = count - done < kStretch ? count - done : kStretch;
    coupleSsg(&charges->left, ssg + done, n, mixedLeft);
    if (ssgRight) coupleSsg(&charges->right, ssgRight + done, n, mixedRight);
    const int32_t* toRight = ssgRight ? mixedRight : mixedLeft;
    const int32_t* sums = digital + 2 * done;
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) mixFour(sums + 2 * i, mixedLeft + i, toRight + i, left + done + i, right + done + i);
#endif
    for (; i < n; ++i) {
      left[done + i] = saturate16(sums[2 * i] + mixedLeft[i]);
      right[done + i] = saturate16(sums[2 * i + 1] + toRight[i]);
    }
  }
}

void boardScaleCharges(BoardCharges* charges, int64_t change) {
  if (change == 0) return;
  // Beyond 200 dB either way the levels are 0 or saturated; keep the factor finite.
  if (change > 400) change = 400;
  if (change < -400) change = -400;
  const double ln10 = 2.302585092994045684017991;
  const double factor = portableExp(ln10 * static_cast<double>(change) / 40);
  const double limit = static_cast<double>(INT64_C(1) << 48);
  for (int64_t* dc : {&charges->left, &charges->right}) {
    const double charge = static_cast<double>(*dc) * factor;
    *dc = static_cast<int64_t>(charge > limit ? limit : (charge < -limit ? -limit : charge));
  }
}

}  // namespace dsp
