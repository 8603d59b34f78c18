// SSG block: three square-wave tone channels, the noise generator, the mixer, fixed levels and
// the envelope generator (registers 0x00-0x0F of the first bank), of either variant (variant.h).
#pragma once
#include <cstdint>

#include "ssg/variant.h"

namespace ssg {

constexpr int kSsgChannels = 3;

struct Ssg {
  uint8_t registers[16];
  // Counter state, advanced once per SSG tick.
  uint16_t toneCount[kSsgChannels];
  uint8_t toneHigh[kSsgChannels];
  uint16_t noiseCount;
  uint32_t noiseShifter;  // 17-bit LFSR, never zero
  uint32_t envelopeCount;
  uint8_t envelopeStep;   // within the current ramp: 0 to the variant's levels - 1
  bool envelopeRising;
  bool envelopeHeld;
  uint8_t envelopeHeldLevel;
  // Ticks owed to the current FM sample, in quarters of a sample (see ssgGenerate).
  int32_t tickBalance;
  uint32_t ticksPerFourSamples;
  // The variant's amplitude table scaled by the section volume; rebuilt by ssgSetVolume,
  // ssgSetVariant and ssgReset.
  int32_t volumeAmount;
  int32_t levels[kMostSsgLevels];
  // Channels kept off each side (bit k: channel k), for a PSG or an OPN that a board wires to
  // one side only; 0 and 0 on every YM2608, whose SSG is one mono signal. Kept across resets.
  uint8_t mutedLeft, mutedRight;
  // The generator it plays as: the YM2149 type (0, what a zeroed Ssg holds) or the AY-3-8910.
  // Kept across resets.
  Variant variant;
};
// Each scaled level saturates here, so that three channels at that level still fit the
// block's int32 output after the 2/3 mono scaling.
constexpr int32_t kSsgLevelCeiling = 0x3FFFFFFF;

void ssgReset(Ssg* ssg);
void ssgWrite(Ssg* ssg, uint8_t reg, uint8_t data);
// SSG counter ticks per four FM samples: 9 in the 1/6 and 1/3 prescaler modes, 12 in 1/2 mode
// (at least 4: every FM sample holds a tick).
void ssgSetTicksPerFourSamples(Ssg* ssg, uint32_t ticks);
// Scales every output level by 10^(amount/40), truncated, saturating at kSsgLevelCeiling where a
// boost would overflow the level arithmetic. Kept across resets.
void ssgSetVolume(Ssg* ssg, int32_t amount);
// Writes `count` native-rate samples: the unipolar mono SSG value per FM sample, in the reference
// renders' raw scale (one channel at level 15 reaches 10921).
void ssgGenerate(Ssg* ssg, int32_t* out, int count);
// Plays on as `variant`, keeping every register and counter; the envelope keeps its place in its
// ramp (its step scaled to the new steps per ramp). Kept across resets.
void ssgSetVariant(Ssg* ssg, Variant variant);
// Which channels each side leaves out (bit k: channel k); 0 and 0 give the mono SSG back.
void ssgSetSides(Ssg* ssg, uint8_t mutedLeft, uint8_t mutedRight);
inline bool ssgHasSides(const Ssg& ssg) { return (ssg.mutedLeft | ssg.mutedRight) != 0; }
// ssgGenerate for an SSG with sides: each side's samples from the channels it keeps.
void ssgGenerateSides(Ssg* ssg, int32_t* left, int32_t* right, int count);

}  // namespace ssg
