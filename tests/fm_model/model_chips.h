// What differs between the modelled chips, as one record per chip: channel count, register
// decoding, phase generator, LFO, envelope rules, how carriers and channels are summed.
#pragma once
#include <cstdint>

#include "fm_model.h"
#include "model_envelope.h"
#include "model_output.h"

namespace fm_model {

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
  // OPN family: the second bank holds channels 4-6; one latch per bank commits only a high byte
  // written since the last commit; the LFO and the stereo/sensitivity registers exist; 0x29 bit 7
  // lets channels 4-6 be heard; the DAC replaces channel 6.
  bool secondBank;
  bool pendingLatches;
  bool lfoAndPan;
  bool sixChannelBit;
  bool dac;
  // OPM: with noise on, the last channel's op4 outputs noise.
  bool noise;
};

const ChipRules& chipRules(FmChip chip);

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
