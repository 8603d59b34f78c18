// ADPCM-B (delta-T) block: one 4-bit ADPCM channel playing from the 256 KiB sample memory
// (registers 0x00-0x10 of the second bank).
// Memory writes store every byte up to and including the last byte of the stop unit. Playback
// runs from memory only: START without the external-memory bit (codes fed by the CPU through
// the data port) plays nothing. Clearing START, or RESET, silences the output at once; the
// speaker-off bit and the status flags have no effect on the sound.
#pragma once
#include <cstdint>

#include "ym2608/registers.h"

namespace ym2608 {

struct AdpcmB {
  uint8_t* memory;      // sample memory, owned by the chip; null when none could be had
  uint32_t memorySize;
  uint8_t registers[kAdpcmbRegisters];
  // Playback from memory.
  bool playing;
  uint32_t address;     // byte address (in the chip's address space) of the next code
  bool lowNibbleNext;   // each byte holds two codes, high nibble first
  uint32_t position;    // 16-bit delta-N accumulator; each carry consumes a code
  int32_t decoded;      // decoder accumulator X after the latest code
  int32_t previous;     // X before the latest code, for the interpolation
  int32_t stepSize;     // decoder step size D
  // Memory writes through register 0x08.
  bool writeFromStart;  // the next data byte goes to the start address
  bool writeEnded;      // the stop address was reached: further bytes are dropped
  uint32_t writeAddress;
  // Section volume: the amount is kept across resets, the gain derived from it.
  int32_t volumeAmount;
  int32_t volumeMantissa;
  int32_t volumeShift;
  bool volumeSilent;
};

void adpcmbReset(AdpcmB* adpcm);
void adpcmbAttachMemory(AdpcmB* adpcm, uint8_t* memory, uint32_t size);
void adpcmbWrite(AdpcmB* adpcm, uint8_t reg, uint8_t data);
// Output level in half-decibel steps, louder when positive (0.75 dB chip steps, see chip set-up).
void adpcmbSetVolume(AdpcmB* adpcm, int32_t amount);
// Adds `count` native-rate stereo frames (left, right) of ADPCM-B output to `stereo`.
void adpcmbMix(AdpcmB* adpcm, int32_t* stereo, int count);

}  // namespace ym2608
