// The FM engine of the OPNA, the OPN2 and the OPM: up to eight channels of four operators, the
// algorithms and feedback, channel 3's special mode, the LFOs, the OPM's noise, timer A and
// CSM, the OPN2's DAC, and the envelope clock. What differs between the chips is data
// (fm_chips.h) and a few pieces of their own: register maps, LFOs, phase generators, the way a
// channel's carriers are summed. It makes its samples in blocks of kFmBlockSamples: the clocks
// the channels share first (fm_block, opm_lfo), then each channel through the block
// (fm_channels), summed by side (fm_sides).
#pragma once
#include <cstdint>

#include "fm/lfo.h"
#include "fm/operator.h"
#include "fm/opm_lfo.h"

namespace fm {

enum class FmChip : uint8_t { opna, opn2, opm };

constexpr int kFmMostChannels = 8;

struct FmChannel {
  FmOperator op[4];          // op1 ... op4 in the manual's numbering
  uint16_t fnumber;          // OPN: F-number and block
  uint8_t block;
  uint8_t keyCode;           // OPM: the key code register (octave in bits 6-4, note code) and
  uint8_t keyFraction;       // the key fraction (0-63)
  uint8_t feedback, algorithm;
  uint8_t amShift;           // tremolo right shift for the channel's AMS
  uint8_t pmSensitivity;
  bool leftOn, rightOn;      // the output is enabled on that side
  int32_t feedbackHistory[2];   // op1's last two outputs, newest first
};

// The FM engine makes its samples in blocks of this many.
constexpr int kFmBlockSamples = 256;

// The attenuation each operator of a channel hears on each sample of the block being made, as
// the sample loop reads it. Kept from block to block: an operator whose level holds still
// through a block as it did through the last needs no writing.
struct FmChannelLevels {
  uint32_t bySample[4][kFmBlockSamples];
  uint32_t held[4];  // the value every entry of bySample[k] holds, or kFmLevelsVary
};
constexpr uint32_t kFmLevelsVary = 0xFFFFFFFF;

// Timer A, which CSM's key-ons follow: it counts samples from its 10-bit value up to 1024.
struct TimerA {
  uint16_t value;
  uint16_t count;
  bool running;
  bool overflowed;  // on the last sample made
};

struct FmEngine {
  FmChip chip;
  FmChannel channel[kFmMostChannels];
  // OPN frequency latches: 0xA4-0xA6 (one for both banks, or one per bank on the OPN2) and
  // 0xAC-0xAE; on the OPN2 a low byte commits only a high byte written since the last commit.
  uint8_t frequencyLatch[2];
  bool frequencyPending[2];
  uint8_t specialLatch;
  bool specialPending;
  uint16_t specialFnumber[3];  // channel 3 special mode, indexed by register 0xA8 + i
  uint8_t specialBlock[3];
  bool channel3Special;
  bool sixChannels;          // channels 4-6 reach the output (the OPNA's register 0x29 bit 7)
  Lfo lfo;                   // the OPN family's
  OpmLfo opmLfo;
  OpmNoise noise;
  TimerA timerA;
  bool csmMode;
  bool csmKeyed;             // CSM keys the operators on for the sample being made
  // OPN2 DAC: 0x2A, 0x2C bit 3 as its lowest bit, 0x2B bit 7.
  uint8_t dacData;
  bool dacLowBit;
  bool dacOn;
  uint32_t envelopeDivider;  // FM samples since the last envelope tick
  uint32_t envelopeCounter;  // envelope ticks since reset
  FmChannelLevels levels[kFmMostChannels];
};

// Power-on state of `chip`.
void fmReset(FmEngine* fm, FmChip chip);
// A register write. OPN family: 0x21-0xB6 of the first bank, 0x130-0x1B6 of the second; OPM:
// 0x01-0xFF. Registers the chip lacks are ignored.
void fmWrite(FmEngine* fm, uint32_t address, uint8_t data);
// Writes `count` FM samples, left and right interleaved, to `stereo`: each side the sum of the
// channels heard on it (OPNA: their halved carriers; OPN2: their 9-bit values through the
// ladder, as fm_chips.h says; OPM: their carriers).
void fmGenerate(FmEngine* fm, int32_t* stereo, int count);
int fmChannelCount(FmChip chip);

}  // namespace fm
