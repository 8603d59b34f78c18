// How each chip turns a channel's operator outputs into the channel's share of its side's sum,
// as compile-time rules the sample loops are made for (fm_chips.h picks them by FmChip):
// `carriers` the channel's value from its operators, `slot` its share from its value (which a
// voice's loop leaves for one pass over the block).
//
// - OPNA: each carrier's 14-bit output halved, added.
// - OPN2: each carrier in 9 bits (>> 5), added from op4 on in the order op4, op1, op2, op3 and
//   clamped to -257..256 after each addition; the channel goes to its own 9-bit DAC slot, whose
//   ladder adds 4 to a value from 0 up and takes 3 from one below. Every slot of the six adds its
//   4 whether its channel is heard or not (0 through the ladder), so a channel's share is its
//   value less 7 when negative, and the sum of each side carries kSilence = 6 x 4 besides.
// - OPM: each carrier's 14-bit output added (four full carriers stay within 16 bits).
//
// A channel whose carriers' peaks in 9 bits over a block add up to no more than kClampFrom can
// never reach the OPN2's clamp: such a block runs the WithinRange rules, which leave it out.
//
// The OPN2 and the OPM leave a channel out (nothing computed, its feedback history taking op1's
// last output again) while all four operators are in release at level 896 or more.
#pragma once
#include <climits>
#include <cstdint>

#include "fm/fm_algorithms.h"

namespace fm {

// The level from which a released operator counts towards leaving its channel out.
constexpr int32_t kReleasedLevel = 896;

// Each carrier's output shifted right by Shift, added.
template <int Shift>
struct ShiftedCarriers {
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    constexpr Connections c = kAlgorithms[Algorithm];
    return ((out1 >> Shift) & c.carrier[0]) + ((out2 >> Shift) & c.carrier[1]) + ((out3 >> Shift) & c.carrier[2]) +
           ((out4 >> Shift) & c.carrier[3]);
  }
};

struct OpnaOutput : ShiftedCarriers<1> {
  using WithinRange = OpnaOutput;
  static constexpr int32_t kClampFrom = INT32_MAX;
  static constexpr bool kLeavesOutReleased = false;
  static constexpr int32_t kSilence = 0;
  static int32_t slot(int32_t v) { return v; }
};

struct Opn2WithinRange;

struct Opn2Output {
  using WithinRange = Opn2WithinRange;
  static constexpr int32_t kClampFrom = 256;
  static constexpr bool kLeavesOutReleased = true;
  static constexpr int32_t kSilence = 6 * 4;
  static constexpr int32_t kLowest = -257, kHighest = 256;
  static int32_t clamped(int32_t v) { return v < kLowest ? kLowest : v > kHighest ? kHighest : v; }
  // A heard slot's value through the ladder, less the 4 of kSilence.
  static int32_t slot(int32_t v) { return v + ((v >> 31) & -7); }
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    constexpr Connections c = kAlgorithms[Algorithm];
    int32_t v = out4 >> 5;
    if (c.carrier[0]) v = clamped(v + (out1 >> 5));
    if (c.carrier[1]) v = clamped(v + (out2 >> 5));
    if (c.carrier[2]) v = clamped(v + (out3 >> 5));
    return v;
  }
};

// The OPN2's rules for a block in which no sum of carriers can reach the clamp.
struct Opn2WithinRange : Opn2Output {
  using WithinRange = Opn2WithinRange;
  template <int Algorithm>
  static int32_t carriers(int32_t out1, int32_t out2, int32_t out3, int32_t out4) {
    return ShiftedCarriers<5>::carriers<Algorithm>(out1, out2, out3, out4);
  }
};

struct OpmOutput : ShiftedCarriers<0> {
  using WithinRange = OpmOutput;
  static constexpr int32_t kClampFrom = INT32_MAX;
  static constexpr bool kLeavesOutReleased = true;
  static constexpr int32_t kSilence = 0;
  static int32_t slot(int32_t v) { return v; }
};

}  // namespace fm
