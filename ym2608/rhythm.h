// Rhythm block: six drum instruments played from the rhythm kit's samples (registers 0x10,
// 0x11 and 0x18-0x1D of the first bank).
#pragma once
#include <cstdint>

#include "ym2608/rhythm_samples.h"

struct Rhythm {
  const RhythmKit* kit;  // null or not loaded: the section is silent
  uint8_t registers[0x20];
};

void rhythmReset(Rhythm* rhythm);
void rhythmAttachKit(Rhythm* rhythm, const RhythmKit* kit);
// The native sample rate the block is mixed at: clock / divider Hz.
void rhythmSetNativeRate(Rhythm* rhythm, uint32_t clock, uint32_t divider);
void rhythmWrite(Rhythm* rhythm, uint8_t reg, uint8_t data);
// Section and per-instrument volumes in half-decibel steps, louder when positive.
void rhythmSetTotalVolume(Rhythm* rhythm, int32_t amount);
void rhythmSetInstrumentVolume(Rhythm* rhythm, int instrument, int32_t amount);
// Adds `count` native-rate stereo frames (left, right) of rhythm output to `stereo`.
void rhythmMix(Rhythm* rhythm, int32_t* stereo, int count);
