// Rhythm block (placeholder: silent until the rhythm section is emulated).
#include "ym2608/rhythm.h"

#include <cstring>

void rhythmReset(Rhythm* rhythm) { std::memset(rhythm->registers, 0, sizeof rhythm->registers); }
void rhythmAttachKit(Rhythm* rhythm, const RhythmKit* kit) { rhythm->kit = kit; }
void rhythmSetNativeRate(Rhythm*, uint32_t, uint32_t) {}
void rhythmWrite(Rhythm* rhythm, uint8_t reg, uint8_t data) { rhythm->registers[reg & 0x1F] = data; }
void rhythmSetTotalVolume(Rhythm*, int32_t) {}
void rhythmSetInstrumentVolume(Rhythm*, int, int32_t) {}
void rhythmMix(Rhythm*, int32_t*, int) {}
