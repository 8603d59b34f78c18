// The calls through which the module reaches its one emulated YM2608, the SoundChip.
// The chip is a static object of chip/sound_chip.cpp: constructed when the module is loaded
// (silent, no sample memory) and destroyed when it is unloaded. The play thread hands it to
// each song it plays (soundChipPort).
#pragma once
#include <cstdint>

#include "song/song_chip.h"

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

// Back to the reset state: no voice sounds, register 0x29 = 0x1F. Output rate, volumes and
// samples are kept.
void chipReset();

// Register write, effective before the next mix. address 0x000-0x0FF: first bank; 0x100 + r:
// register r of the second bank.
void chipWrite(uint32_t address, uint32_t data);

// Adds `frames` stereo frames (left, right pairs of 32-bit samples) at the output rate to
// `buffer` and moves the chip's time on by exactly that much. Never clears the buffer.
void chipMix(int32_t* buffer, int32_t frames);

// The SoundChip as the song sees it: chipReset, chipWrite and chipMix, and for songs with other
// devices, setting it up at another clock or with SSG sides, and making further chips like it.
song::SongChip soundChipPort();

}  // namespace chip
