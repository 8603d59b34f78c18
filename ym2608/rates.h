// The two rates the module is built around: the clock of the YM2608 on PC-98 sound boards, and
// the rate of the frames the module hands to its host.
#pragma once
#include <cstdint>

namespace ym2608 {

// The OPN-equivalent clock of PC-98 boards, Hz (the chip's own crystal runs at twice this).
constexpr uint32_t kPc98ChipClockHz = 3993600;
// Output frames a second.
constexpr int32_t kOutputRateHz = 44100;

}  // namespace ym2608
