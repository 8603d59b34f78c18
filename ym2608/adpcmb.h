// ADPCM-B (delta-T) block: one 4-bit ADPCM channel playing from the 256 KiB sample memory
// (registers 0x00-0x10 of the second bank).
#pragma once
#include <cstdint>

struct AdpcmB {
  uint8_t* memory;      // sample memory, owned by the chip; null when none could be had
  uint32_t memorySize;
};

void adpcmbReset(AdpcmB* adpcm);
void adpcmbAttachMemory(AdpcmB* adpcm, uint8_t* memory, uint32_t size);
void adpcmbWrite(AdpcmB* adpcm, uint8_t reg, uint8_t data);
// Output level in half-decibel steps, louder when positive (0.75 dB chip steps, see chip set-up).
void adpcmbSetVolume(AdpcmB* adpcm, int32_t amount);
// Adds `count` native-rate stereo frames (left, right) of ADPCM-B output to `stereo`.
void adpcmbMix(AdpcmB* adpcm, int32_t* stereo, int count);
