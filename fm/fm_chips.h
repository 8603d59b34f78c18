// What differs between the FM chips the engine plays, as one record per chip: the channel count,
// the register map, the LFO's block start, the refresh of a channel's rates and increments, the
// channels CSM keys, the register features, and the envelope rules every operator takes at reset.
// How a channel's carriers are summed and whether a released channel is left out are the
// compile-time rules of fm_chip_output.h, picked by the same FmChip.
//
// - OPNA: six channels in two banks (4-6 heard while 0x29 bit 7 is set), one frequency latch
//   for both banks, CSM left out (its renders stay as they were made), the decay ending in the
//   sustain level's 16-unit window, a level from 0x3F0 on outside the attack forced to silence.
// - OPN2: the OPNA's core with all six channels heard, one pending latch per bank, the DAC on
//   channel 6, CSM on channel 3, and a level above 896 heard as silence.
// - OPM: eight channels, its own register map, LFO and phase generator, the noise on the last
//   channel's op4, CSM on all channels, the decay ending at or above the level, no forced
//   silence, and a level above 896 heard as silence.
#pragma once
#include <cstdint>

#include "fm/fm_block.h"
#include "fm/fm_engine.h"

namespace fm {

enum FmChipFeature : uint8_t {
  kPendingLatches = 1 << 0,  // one latch per bank, committed only after a high byte
  kSixChannelBit = 1 << 1,   // 0x29 bit 7 lets channels 4-6 be heard
  kDac = 1 << 2,             // 0x2A-0x2C: the DAC replaces channel 6
};

struct FmChipRules {
  int channels;
  void (*write)(FmEngine* fm, uint32_t address, uint8_t data);
  void (*startBlock)(FmEngine* fm, int run, BlockClocks* clocks);
  // The channel's operators after a change of its frequency: key codes, rates, increments.
  void (*refreshChannel)(FmEngine* fm, int index);
  uint8_t csmChannels;  // one bit a channel
  uint8_t features;     // FmChipFeature bits
  // Every operator's envelope rules (operator.h).
  uint16_t sustainSpan;
  int16_t forcedOffLevel;
  int16_t silentAbove;
};

const FmChipRules& fmChipRules(FmChip chip);
inline bool chipHas(const FmChipRules& rules, FmChipFeature feature) { return (rules.features & feature) != 0; }

// The register maps (opn_registers.cpp, opm_registers.cpp) and their channel refreshes.
void opnWrite(FmEngine* fm, uint32_t address, uint8_t data);
void opmWrite(FmEngine* fm, uint32_t address, uint8_t data);
void opnRefreshChannel(FmEngine* fm, int index);
void opmRefreshChannel(FmEngine* fm, int index);

}  // namespace fm
