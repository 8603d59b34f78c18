// A plain model of the FM chips of the OPN family and of the OPM, written from their facts for
// the tests: one FM sample at a time, every operator and every envelope tick as the chip has
// them, with its own tables and register decoding. It stands beside the fast engine as the
// reference the tests hold it to, and renders the chips' reference cases.
//
// Chips: the OPNA's FM (six channels in two banks), the OPN (the OPNA's first three channels
// with the registers it lacks ignored), the OPN2 (six channels from reset, DAC on channel 6,
// 9-bit channels through the ladder) and the OPM (eight channels, key code and fraction,
// four LFO waveforms, noise, the YM3012's output rounding).
#pragma once
#include <cstdint>

namespace fm_model {

enum class FmChip : uint8_t { opna, opn, opn2, opm };

enum class EnvelopeState : uint8_t { attack, decay, sustain, release };

struct ModelOperator {
  // Register fields, as written.
  uint8_t detune;        // OPN DT, OPM DT1: 0-7
  uint8_t coarseDetune;  // OPM DT2: 0-3
  uint8_t multiple;
  uint8_t totalLevel;    // 0-127
  uint8_t keyScale;
  uint8_t attackRate, decayRate, sustainRate;  // 5 bits; OPM D1R and D2R as decay and sustain
  uint8_t releaseRate;   // 4 bits
  uint8_t sustainLevel;  // 4 bits; OPM D1L
  bool amOn;
  uint8_t ssgMode;       // 0x90-0x9E: values 8-15 turn the SSG-type envelope on
  // Key: the key register's bit, and CSM's one-sample key-on. The operator is keyed while either is.
  bool keyRegister;
  bool csmKey;
  // Phase generator: the 20-bit accumulator.
  uint32_t phase;
  // Envelope generator: the 10-bit level (0 loudest) and its state; `inverted` is the SSG-type
  // envelope's inversion flag.
  uint16_t level;
  EnvelopeState state;
  bool inverted;
};

struct ModelChannel {
  ModelOperator op[4];  // op1 ... op4 in the algorithm diagrams' numbering
  uint16_t fnumber;     // OPN: 11 bits, with its block
  uint8_t block;
  uint8_t keyCode;      // OPM: octave in bits 6-4, note code in bits 3-0
  uint8_t keyFraction;  // OPM: 0-63
  uint8_t feedback, algorithm;
  uint8_t amSensitivity, pmSensitivity;
  bool left, right;
  int32_t history[2];   // op1's last two outputs, newest first
};

struct FmModel {
  FmChip chip;
  ModelChannel channel[8];
  // OPN frequency latches: the high byte written to 0xA4-0xA6 (one per bank on the OPN2) and to
  // 0xAC-0xAE, and whether a high byte waits to be committed (OPN2 only).
  uint8_t frequencyLatch[2];
  bool frequencyPending[2];
  uint8_t specialLatch;
  bool specialPending;
  // Channel 3's special mode: the frequencies of 0xA8 + i (op3, op1, op2).
  uint16_t specialFnumber[3];
  uint8_t specialBlock[3];
  uint8_t channel3Mode;  // 0x27 bits 7-6
  bool sixChannels;      // OPNA: 0x29 bit 7
  // OPN LFO: enable, rate, the 7-bit counter and the samples counted towards its next step.
  bool lfoOn;
  uint8_t lfoRate;
  uint8_t lfoCounter;
  int32_t lfoDivider;
  // OPM LFO: the phase counter, its frequency, depths, waveform, the reset hold, and the noise
  // waveform's snapshots by position.
  uint32_t lfoPhase;
  uint8_t lfoFrequency, amDepth, pmDepth, lfoWaveform;
  bool lfoHeld;
  uint8_t noiseWave[256];
  // This sample's LFO output before the channels' sensitivities: OPN the counter's tremolo
  // (0-126), OPM the AM value (0-253) and the PM value (-127..126).
  int32_t lfoAm, lfoPm;
  // OPM noise: the shift register, the latch counter and the latched bit.
  uint32_t noiseRegister;
  uint8_t noiseCounter, noiseFrequency;
  bool noiseOn, noiseBit;
  // Timer A, for CSM: its 10-bit value, whether it runs, its count, and whether it overflowed at
  // the end of the last sample; CSM's mode bit (OPM 0x14 bit 7; OPN 0x27 mode 2).
  uint16_t timerAValue;
  bool timerARunning;
  uint16_t timerACount;
  bool timerAOverflowed;
  bool csmMode;
  // OPN2 DAC: 0x2A data, 0x2C bit 3 as its lowest bit, 0x2B bit 7.
  uint8_t dacData;
  bool dacLowBit;
  bool dacOn;
  // The envelope clock: samples since the last tick, and ticks since reset.
  uint32_t envelopeDivider;
  uint32_t envelopeTicks;
  // Each channel's value in the last sample (see modelChannelValue).
  int32_t channelValue[8];
};

// One sample: the two sides as the chip sums them (OPNA and OPN: the halved carriers of the
// channels heard, before saturation; OPN2: the six ladder-offset channel values; OPM: the
// channels' sum before the DAC stage), and the output as the chip's reference folder holds it.
struct ModelSample {
  int32_t sum[2];
  int16_t output[2];
};

// What the tests read of an operator after any sample.
struct OperatorView {
  uint32_t phase;  // 20-bit accumulator
  uint16_t level;
  EnvelopeState state;
};

void modelReset(FmModel* model, FmChip chip);
// A register write, effective from the next sample. Bank 1 is the OPN family's second bank
// (channels 4-6); the OPM and the OPN have only bank 0.
void modelWrite(FmModel* model, uint32_t bank, uint32_t reg, uint8_t data);
ModelSample modelSample(FmModel* model);
// `frames` samples of output, left and right interleaved, in the reference folder's layout.
void modelGenerate(FmModel* model, int16_t* stereo, int frames);

int modelChannels(FmChip chip);
OperatorView modelOperator(const FmModel& model, int channel, int op);
// One channel's value in the last sample, before pan and the output stage (OPNA: its halved
// carriers; OPN2: its 9-bit value; OPM: its carriers' sum).
int32_t modelChannelValue(const FmModel& model, int channel);

}  // namespace fm_model
