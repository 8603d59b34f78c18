// The clock of the YM2608 on PC-98 sound boards.
#pragma once
#include <cstdint>

namespace ym2608 {

// The OPN-equivalent clock of PC-98 boards, Hz (the chip's own crystal runs at twice this).
constexpr uint32_t kPc98ChipClockHz = 3993600;

}  // namespace ym2608
