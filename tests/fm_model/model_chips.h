// What differs between the modelled chips, as one record per chip: channel count, register
// decoding, phase generator, LFO, envelope rules, how carriers and channels are summed.
#pragma once
#include <cstdint>

#include "fm_model.h"
#include "model_envelope.h"
#include "model_output.h"

namespace fm_model {

// What a chip has beyond the common core.
enum ChipFeature : uint8_t {
  kSecondBank = 1 << 0,      // OPN family: the second bank holds channels 4-6
  kPendingLatches = 1 << 1,  // one frequency latch per bank, committing only a high byte written
                             // since the last commit (else one latch for both banks, taken again)
  kLfoAndPan = 1 << 2,       // the OPN family's LFO (0x22) and stereo/sensitivity registers
  kSixChannelBit = 1 << 3,   // 0x29 bit 7 lets channels 4-6 be heard
  kDac = 1 << 4,             // the DAC (0x2A-0x2C) replaces channel 6
  kNoise = 1 << 5,           // OPM: with noise on, the last channel's op4 outputs noise
};

struct ChipRules {
  int channels;
  void (*write)(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data);
  // The 5-bit key code (detune, key scaling) and the phase increment of one operator.
  uint32_t (*keyCode)(const FmModel& model, int channel, int op);
  uint32_t (*increment)(const FmModel& model, int channel, int op);
  void (*stepLfo)(FmModel* model);
  uint32_t (*tremolo)(const FmModel& model, const ModelChannel& channel);
  // Both sides from the channels' values of the sample.
  ModelSample (*mix)(const FmModel& model);
  EnvelopeRules envelope;
  CarrierSum carriers;
  // From this raw level on, a channel whose four operators are all in release is not computed,
  // and above it an operator outputs 0 (0: neither rule).
  uint16_t releasedLevel;
  uint8_t csmChannels;  // the channels CSM keys, one bit each
  uint8_t features;     // ChipFeature bits
};

const ChipRules& chipRules(FmChip chip);
inline bool chipHas(const ChipRules& rules, ChipFeature feature) { return (rules.features & feature) != 0; }

// Register decoding of the two families.
void opnWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data);
void opmWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data);

// Timer A runs while its bit (OPN 0x27 bit 0, OPM 0x14 bit 0) is set; starting it loads its value.
void runTimerA(FmModel* model, bool run);

// The frequency an OPN operator uses: its channel's, or in channel 3's special mode op1-op3's own.
struct OpnFrequency {
  uint32_t fnumber, block;
};
OpnFrequency opnOperatorFrequency(const FmModel& model, int channel, int op);

}  // namespace fm_model
