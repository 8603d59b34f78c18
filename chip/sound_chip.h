// The module's one emulated YM2608, the SoundChip, and how the module reaches it. The chip is a
// static object of chip/sound_chip.cpp: constructed when the module is loaded (silent, no sample
// memory) and destroyed when it is unloaded. The set-up calls below are made once, by
// configureChip; songs reach the chip as a device through soundChipMaker.
#pragma once
#include <cstdint>

#include "song/device_maker.h"

namespace chip {

// Set-up, done once by configureChip.
// clock: the OPN-equivalent clock (3993600 Hz on PC-98 boards); outputRate: frames a second;
// interpolate: band-limited resampling to the output rate; rhythmFolder: prefix of the six
// rhythm sample file names. Acquires the 256 KiB ADPCM memory and the rhythm samples, resets
// the chip and sets every volume to 0. The result is true when the ADPCM memory could be had.
bool chipInit(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder);

// Section volumes, in half-decibel steps, louder when positive.
void chipSetFmVolume(int32_t amount);
void chipSetSsgVolume(int32_t amount);
void chipSetRhythmTotalVolume(int32_t amount);
void chipSetRhythmVolume(int32_t instrument, int32_t amount);
void chipSetAdpcmVolume(int32_t amount);

// The maker that gives songs their devices: a song's first device of the OPN family plays on the
// SoundChip, set up for it (clock, SSG wiring and variant) and set back up for a PC-98 OPNA when
// the song gives it back; each further one on a chip made like it (output rate, resampling,
// volumes, rhythm kit) at its own clock and SSG variant, freed when given back. Songs start and
// stop on one thread.
song::DeviceMaker* soundChipMaker();

// The SoundChip itself as a device, for the tests and tools that drive the chip without a song.
dsp::SoundDevice* soundChipDevice();

}  // namespace chip
