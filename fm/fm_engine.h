// The FM engine: six channels of four operators, the algorithms and feedback, channel 3's
// special mode, the LFO and the envelope clock. It makes its samples in blocks of
// kFmBlockSamples: the clocks the channels share first (fm_block), then each channel through the
// block (fm_channels), summed by side (fm_sides); docs/fm-engine.md follows one block through.
#pragma once
#include <cstdint>

#include "fm/lfo.h"
#include "fm/operator.h"

namespace fm {

struct FmChannel {
  FmOperator op[4];          // op1 ... op4 in the manual's numbering
  uint16_t fnumber;
  uint8_t block;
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
// A row of levels: the block, and room for the few entries a fill four at a time writes past it.
constexpr int kFmLevelRow = kFmBlockSamples + 4;
struct FmChannelLevels {
  uint32_t bySample[4][kFmLevelRow];
  uint32_t held[4];  // the value every entry of bySample[k] holds, or kFmLevelsVary
};
constexpr uint32_t kFmLevelsVary = 0xFFFFFFFF;

struct FmEngine {
  FmChannel channel[6];
  uint8_t frequencyLatch;    // 0xA4-0xA6 (both banks): block and F-number high bits
  uint8_t specialLatch;      // 0xAC-0xAE
  uint16_t specialFnumber[3];  // channel 3 special mode, indexed by register 0xA8 + i
  uint8_t specialBlock[3];
  bool channel3Special;
  bool sixChannels;          // register 0x29 bit 7: channels 4-6 reach the output
  Lfo lfo;
  uint32_t envelopeDivider;  // FM samples since the last envelope tick
  uint32_t envelopeCounter;  // envelope ticks since reset
  FmChannelLevels levels[6];
};

void fmReset(FmEngine* fm);
// A write to an FM register: 0x21-0xB6 of the first bank, 0x130-0x1B6 of the second.
void fmWrite(FmEngine* fm, uint32_t address, uint8_t data);
// Writes `count` FM samples, left and right interleaved, to `stereo`.
void fmGenerate(FmEngine* fm, int32_t* stereo, int count);

}  // namespace fm
