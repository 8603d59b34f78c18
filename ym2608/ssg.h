// SSG block: three square-wave tone channels, the noise generator, the mixer, fixed levels and
// the envelope generator (registers 0x00-0x0F of the first bank).
#pragma once
#include <cstdint>

struct Ssg {
  uint8_t registers[16];
};

void ssgReset(Ssg* ssg);
void ssgWrite(Ssg* ssg, uint8_t reg, uint8_t data);
// SSG counter ticks per four FM samples: 9 in the 1/6 and 1/3 prescaler modes, 12 in 1/2 mode.
void ssgSetTicksPerFourSamples(Ssg* ssg, uint32_t ticks);
// Scales every output level by 10^(amount/40), saturating where the level arithmetic would overflow.
void ssgSetVolume(Ssg* ssg, int32_t amount);
// Writes `count` native-rate samples: the unipolar mono SSG value per FM sample, in the reference
// renders' raw scale (one channel at level 15 reaches 10921).
void ssgGenerate(Ssg* ssg, int32_t* out, int count);
