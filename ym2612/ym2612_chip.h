// The YM2612 (OPN2) as the module plays it: the FM engine as an OPN2 (fm/fm_chips.h) at clock /
// 144, both register banks, a sound device of its own (fm/fm_device.h). Its output is the
// chip's: six 9-bit channel slots through the DAC's ladder, averaged (opn2_output.h). It is
// stereo through its own L/R bits; its silence level is taken off and one full carrier scaled
// to the YM2608's level.
#pragma once
#include <cstdint>

#include "fm/fm_device.h"

namespace ym2612 {

constexpr uint32_t kClockDivider = 144;

class Ym2612Chip : public fm::FmDevice {
 public:
  Ym2612Chip();
};

}  // namespace ym2612
