// The record of each FM chip (see the header).
#include "fm/fm_chips.h"

#include "fm/envelope.h"
#include "fm/fm_chip_output.h"

namespace fm {

namespace {

constexpr uint8_t kChannel3 = 1 << 2;
constexpr uint8_t kEveryChannel = 0xFF;
constexpr uint16_t kSustainWindow = 15;    // the decay target's 16-unit window
constexpr uint16_t kSustainAtOrAbove = 1023;
constexpr int16_t kOpnForcedOffLevel = 0x3F0;
constexpr int16_t kNoForcedOff = INT16_MAX;
// A step from level 1023 outside the attack, whatever its size, forces the release at once or
// leaves the level and the state as they are: the level set-up (fm_levels.cpp) takes such a
// step for the end of every change until the next write.
static_assert(kOpnForcedOffLevel <= kMaxLevel && kNoForcedOff > kMaxLevel + 8, "1023 is a resting level");
constexpr int16_t kNeverSilent = 1023;
constexpr int16_t kReleasedSilent = kReleasedLevel;

// Indexed by FmChip.
const FmChipRules kChips[3] = {
    // OPNA
    {6, opnWrite, opnStartBlock, opnRefreshChannel, 0, kSixChannelBit, kSustainWindow, kOpnForcedOffLevel,
     kNeverSilent},
    // OPN2
    {6, opnWrite, opnStartBlock, opnRefreshChannel, kChannel3, kPendingLatches | kDac, kSustainWindow,
     kOpnForcedOffLevel, kReleasedSilent},
    // OPM
    {8, opmWrite, opmStartBlock, opmRefreshChannel, kEveryChannel, 0, kSustainAtOrAbove, kNoForcedOff,
     kReleasedSilent},
};

}  // namespace

const FmChipRules& fmChipRules(FmChip chip) { return kChips[static_cast<int>(chip) % 3]; }

int fmChannelCount(FmChip chip) { return fmChipRules(chip).channels; }

}  // namespace fm
