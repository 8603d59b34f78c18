// From registers to operators: which instrument a channel plays (the user registers, a ROM
// instrument, or in rhythm mode a drum data set), and each operator's rates, levels, waveform,
// phase step and key as that instrument and the channel's F-number, block, SUS bit and volume
// make them.
#pragma once
#include <cstdint>

#include "ym2413/operator.h"

namespace ym2413 {

constexpr uint32_t kRhythmRegister = 0x0E;
constexpr uint8_t kRhythmMode = 0x20;
constexpr int kFirstDrumChannel = 6;  // channels 7-9 carry the drums in rhythm mode

inline bool rhythmMode(const uint8_t* registers) { return (registers[kRhythmRegister] & kRhythmMode) != 0; }

// The channel's F-number (9 bits) and block.
struct ChannelPitch {
  uint32_t fnum;
  uint32_t block;
};
ChannelPitch channelPitch(const uint8_t* registers, int channel);

// The 8 bytes of the instrument that channel plays, in the user registers' layout.
const uint8_t* channelInstrument(const uint8_t* registers, int channel);

// The phase step for a pitch and doubled multiplier; with vibrato on, the F-number's top three
// bits times the LFO's offset (kVibratoSteps) are added to the frequency word, which wraps at 12
// bits as the reference's does.
uint32_t phaseStep(ChannelPitch pitch, uint32_t doubledMultiple, bool vibrato, int32_t vibratoOffset);

// Refreshes both operators of a channel (modulator first) from the registers; the vibrato's
// current offset sets the steps of operators with vibrato on. Leaves the phase and envelope
// state alone. Returns the modulator's feedback (0-7).
uint32_t setUpChannel(const uint8_t* registers, int channel, int32_t vibratoOffset, Operator* ops);

// Whether the operator's key is on: its channel's KEY bit, or in rhythm mode its drum's bit.
bool operatorKey(const uint8_t* registers, int op);

}  // namespace ym2413
