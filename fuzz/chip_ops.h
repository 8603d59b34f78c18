// The chip fuzz target's input: a stream of 3-byte records, each a register write or a chip
// call. Kept in its own header so that the seed generator writes the same encoding. The records
// drive the SoundChip until an F5 record names another device.
//
//   k a d   k below 0xF0: write d to register a of bank k & 1: all 512 addresses
//   F0 lo hi   mix 1 + ((lo | hi << 8) % 4096) frames
//   F1 - -     chipReset
//   F2 i v     a section volume: i % 5 picks FM, SSG, rhythm total, one rhythm instrument
//              (instrument v % 6, amount 20 - (i >> 3)) or ADPCM; the amount is (int8)v, or one
//              of eight extreme amounts (v % 8) when i >= 0x80
//   F3 hi ram  ADPCM memory write mode from address hi << 8: control 1 = 0x60 and the address
//              registers, RAM type ram & 3; the records that follow feed 0x108
//   F4 lo hi   ADPCM playback from the start of memory at delta-N lo | hi << 8
//   F5 d -     from here on drive device kind d % the kinds' count (chip_fuzzer.cpp's kDevices:
//              0 the SoundChip, or a chip the module's maker makes for 1 an OPN2, 2 an OPM,
//              3 a DCSG, 4 an OPNA, 5 an OPN, 6 a PSG, 7 an OPLL, 8 an OPL, 9 an OPL2, 10 an OPL3
//              or 11 an AY-3-8910), reset; the volume and ADPCM records still reach the SoundChip
//   other      a write, as below 0xF0
#pragma once
#include <cstdint>

constexpr uint8_t kChipOpMix = 0xF0;
constexpr uint8_t kChipOpReset = 0xF1;
constexpr uint8_t kChipOpVolume = 0xF2;
constexpr uint8_t kChipOpMemoryWrite = 0xF3;
constexpr uint8_t kChipOpAdpcmPlay = 0xF4;
constexpr uint8_t kChipOpDevice = 0xF5;
constexpr uint8_t kChipOpFirstSpecial = 0xF0;
