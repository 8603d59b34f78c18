// The YM2151 (OPM) as the module plays it: the FM engine as an OPM (fm/fm_chips.h) at clock / 64,
// its one register bank, a sound device of its own (fm/fm_device.h). Its output is the chip's
// through its YM3012 DAC's floating-point word (ym3012_output.h), stereo through its own L/R
// bits, halved to the YM2608's level: one full carrier, 8168, comes out as the YM2608's 4084.
#pragma once
#include <cstdint>

#include "fm/fm_device.h"

namespace ym2151 {

constexpr uint32_t kClockDivider = 64;

class Ym2151Chip : public fm::FmDevice {
 public:
  Ym2151Chip();
};

}  // namespace ym2151
