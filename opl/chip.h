// One OPL-family chip at its native rate: the YM3526 (OPL), YM3812 (OPL2) or YMF262 (OPL3), chosen
// when it is made. A plain copyable record (no heap, no pointers), so that a song's whole chip
// state can be kept by copying it; any number of chips can run at once.
#pragma once
#include <cstdint>
#include <type_traits>

#include "opl/envelope.h"
#include "opl/registers.h"
#include "opl/variant.h"

namespace opl {

constexpr int kChannels = 18;   // nine a bank; the OPL and OPL2 have the first bank only
constexpr int kOperators = 36;  // 2 x channel + 0 for the modulator, 1 for the carrier

struct Operator {
  Envelope envelope;
  uint32_t phase;              // the accumulator; bits 19-10 index the waveform
  uint32_t step;               // the increment without vibrato
  uint16_t fnumber;            // of the channel that sets the operator's pitch
  uint8_t block;
  uint8_t doubledMultiple;
  uint16_t fixedAttenuation;   // total level and key-scale level, in envelope units
  uint8_t wave;                // the waveform it plays, after the chip's enables
  bool tremolo, vibrato;
  bool keyed;                  // its key as last taken, at the start of a sample
};

// How a channel's operators make its sample.
enum ChannelForm : uint8_t {
  kTwoOperators,     // modulator and carrier, FM or additive
  kFourOperators,    // the first channel of an OPL3 pair, with the second's two operators
  kPairedAway,       // the second channel of a pair: makes nothing of its own
  kBassDrum,         // rhythm mode, channel 7
  kHatAndSnare,      // rhythm mode, channel 8
  kTomAndCymbal,     // rhythm mode, channel 9
};

struct Channel {
  int32_t history[2];      // the first operator's last two outputs, newest first
  uint8_t feedbackShift;   // the feedback sum's right shift, 0 without feedback
  bool additive;           // CNT
  uint8_t outputs;         // bit 0 output A, bit 1 output B
  uint8_t form;            // ChannelForm
};

struct Chip {
  explicit Chip(Variant chipVariant);

  // The power-on state: every register 0, every operator silent in its release.
  void reset();
  // A register write, effective from the next generated sample. Bank 0 is the first register set,
  // bank 1 the OPL3's second (ignored by the OPL and OPL2); registers are 0x00-0xFF.
  void write(uint32_t bank, uint32_t reg, uint8_t data);
  // `frames` native samples: one value a frame on the OPL and OPL2 (the DAC word), two on the
  // OPL3 (output A, then output B, each clamped to 16 bits; outputs C and D, which boards leave
  // unconnected, are not made).
  void generate(int32_t* out, int frames);

  int channelCount() const { return variant == Variant::Opl3 ? kChannels : kChannels / 2; }
  bool newMode() const { return variant == Variant::Opl3 && (registers[1][kNewMode] & 1); }

  Variant variant;
  uint8_t registers[2][256];
  Operator operators[kOperators];
  Channel channels[kChannels];
  uint32_t sample;           // samples since reset: the envelope counter and the vibrato's clock
  uint32_t tremoloCounter;   // 0 ... 13 439
  uint32_t noise;            // the 23-bit noise register
  uint32_t timer1;           // timer 1's count, while it runs
  bool csmKeyOn;             // a CSM key-on waits for the next sample
  bool keysChanged;          // a key input may have changed since the keys were last taken
};

static_assert(std::is_trivially_copyable_v<Chip>, "a chip's state is kept by copying it");

}  // namespace opl
