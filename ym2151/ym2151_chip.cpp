// The YM2151's rules as an FM device (see the header).
#include "ym2151/ym2151_chip.h"

#include "ym2151/ym3012_output.h"

namespace ym2151 {

namespace {

constexpr int32_t kHalfQ14 = 8192;

const fm::FmDeviceRules kRules = {fm::FmChip::opm, dsp::ChipKind::ym2151, kClockDivider, 1, ym3012Output, 0,
                                  kHalfQ14};

}  // namespace

Ym2151Chip::Ym2151Chip() : FmDevice(kRules) {}

}  // namespace ym2151
