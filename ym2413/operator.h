// One of the chip's eighteen operators: its phase and envelope state, and the parameters worked
// out from its instrument and its channel's registers whenever those change; and what a channel
// keeps of its modulator from sample to sample.
#pragma once
#include <cstdint>

namespace ym2413 {

enum class EnvelopeState : uint8_t { damp, attack, decay, sustain, release };
constexpr int kEnvelopeStates = 5;

struct Operator {
  uint32_t phase;         // the accumulator; the wave's 10-bit index is (phase >> 10) & 1023
  uint32_t step;          // added once a sample
  int32_t level;          // envelope attenuation, 0 (loudest) to 1023, in 0.09375 dB units
  int32_t sustainLevel;   // where the decay ends
  int32_t attenuation;    // total level or volume, plus key-scale level, in envelope units
  uint8_t rates[kEnvelopeStates];  // the 6-bit rate of each state
  EnvelopeState state;
  bool keyed;             // the key as taken at the start of the last sample
  bool tremolo;           // AM: the LFO's attenuation is added
  bool vibrato;           // VIB: the step follows the LFO's pitch offset
  uint8_t waveform;       // kSine or kHalfSine
  uint8_t doubledMultiple;
};

// A channel's modulator: its last two outputs, which feed back into it (by its feedback, 0-7)
// and (the last) modulate the carrier.
struct ChannelState {
  int32_t modulatorOutput;
  int32_t previousModulatorOutput;
  uint32_t feedback;
};

}  // namespace ym2413
