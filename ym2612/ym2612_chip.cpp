// The YM2612's rules as an FM device (see the header).
#include "ym2612/ym2612_chip.h"

#include "ym2612/opn2_output.h"

namespace ym2612 {

namespace {

// The YM2608 halves a carrier's 14-bit output: 4084 a full carrier. The OPN2's 5440 about its
// silence level is scaled by 4084 / 5440, 12300 / 16384 to within 1 part in 300,000.
constexpr int32_t kLevelQ14 = 12300;

const fm::FmDeviceRules kRules = {fm::FmChip::opn2, dsp::ChipKind::ym2612, kClockDivider, 2, opn2Output, kSilence,
                                  kLevelQ14};

}  // namespace

Ym2612Chip::Ym2612Chip() : FmDevice(kRules) {}

}  // namespace ym2612
