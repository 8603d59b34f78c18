// The board's mix of a chip with an SSG: the SSG's unipolar output through the board's coupling
// capacitor (a one-pole high-pass that removes its DC) at the board's mix level, added to the
// chip's digital sum and saturated to 16 bits, as a sound board sums the two before its output.
#pragma once
#include <cstdint>

namespace dsp {

// The capacitor's charge, SSG units << 16, carried from stretch to stretch; one per side of an
// SSG wired to two sides.
struct BoardCharges {
  int64_t left;
  int64_t right;
};

// The board's mix of one stretch of native samples: `digital` (left, right pairs) plus the SSG
// through the capacitor, into the two sides. With `ssgRight` given the SSG has sides: `ssg`
// goes to the left only and `ssgRight` (with the right charge) to the right; otherwise `ssg`
// reaches both through the left charge.
void boardMix(BoardCharges* charges, const int32_t* digital, const int32_t* ssg, const int32_t* ssgRight,
              int count, int16_t* left, int16_t* right);

// An SSG volume change of `change` half-decibel steps: the charges follow the new level, so that
// the DC that the SSG carries does not step.
void boardScaleCharges(BoardCharges* charges, int64_t change);

}  // namespace dsp
