// A chip that sounds nothing, for the host tests: they look at what reaches the host, not at
// the samples.
#include "chip/sound_chip.h"

bool chipInit(uint32_t, uint32_t, bool, const char*) { return true; }
void chipSetFmVolume(int32_t) {}
void chipSetSsgVolume(int32_t) {}
void chipSetRhythmTotalVolume(int32_t) {}
void chipSetRhythmVolume(int32_t, int32_t) {}
void chipSetAdpcmVolume(int32_t) {}
void chipReset() {}
void chipWrite(uint32_t, uint32_t) {}
void chipMix(int32_t*, int32_t) {}
