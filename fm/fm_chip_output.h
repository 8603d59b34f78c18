// How each chip turns a channel's operator outputs into the channel's share of its side's sum,
// as compile-time rules the sample loops are made for (fm_chips.h picks them by FmChip):
//
// - OPNA: each carrier's 14-bit output halved, added.
// - OPN2: each carrier in 9 bits (>> 5), added from op4 on in the order op4, op1, op2, op3 and
//   clamped to -257..256 after each addition; the channel goes to its own 9-bit DAC slot, whose
//   ladder adds 4 to a value from 0 up and takes 3 from one below. Every slot of the six adds its
//   4 whether its channel is heard or not (0 through the ladder), so a channel's share is its
//   value less 7 when negative, and the sum of each side carries kSilence = 6 x 4 besides.
// - OPM: each carrier's 14-bit output added (four full carriers stay within 16 bits).
//
// The OPN2 and the OPM leave a channel out (nothing computed, its feedback history taking op1's
// last output again) while all four operators are in release at level 896 or more.
#pragma once
#include <cstdint>

#include "fm/fm_algorithms.h"

namespace fm {

// The level from which a released operator counts towards leaving its channel out.
constexpr int32_t kReleasedLevel = 896;

struct OpnaOutput {
  static constexpr bool kLeavesOutReleased = false;
  static constexpr int32_t kSilence = 0;
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    constexpr Connections c = kAlgorithms[Algorithm];
    return ((out1 >> 1) & c.carrier[0]) + ((out2 >> 1) & c.carrier[1]) + ((out3 >> 1) & c.carrier[2]) +
           ((out4 >> 1) & c.carrier[3]);
  }
};

struct Opn2Output {
  static constexpr bool kLeavesOutReleased = true;
  static constexpr int32_t kSilence = 6 * 4;
  static constexpr int32_t kLowest = -257, kHighest = 256;
  static int32_t clamped(int32_t v) { return v < kLowest ? kLowest : v > kHighest ? kHighest : v; }
  // A heard slot's value through the ladder, less the 4 of kSilence.
  static int32_t ladder(int32_t v) { return v + ((v >> 31) & -7); }
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    constexpr Connections c = kAlgorithms[Algorithm];
    int32_t v = out4 >> 5;
    if (c.carrier[0]) v = clamped(v + (out1 >> 5));
    if (c.carrier[1]) v = clamped(v + (out2 >> 5));
    if (c.carrier[2]) v = clamped(v + (out3 >> 5));
    return ladder(v);
  }
};

struct OpmOutput {
  static constexpr bool kLeavesOutReleased = true;
  static constexpr int32_t kSilence = 0;
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    constexpr Connections c = kAlgorithms[Algorithm];
    return (out1 & c.carrier[0]) + (out2 & c.carrier[1]) + (out3 & c.carrier[2]) + (out4 & c.carrier[3]);
  }
};

}  // namespace fm
