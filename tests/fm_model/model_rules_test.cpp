// The model's own rules where no reference case reaches: its tables' check values, pitches from
// the facts, the OPN as the OPNA's first three channels, the OPN2's pending frequency latch, and
// CSM's one-sample key-on of channel 3 from timer A.
#include <gtest/gtest.h>

#include "fm_model.h"
#include "model_phase.h"
#include "model_tables.h"

using namespace fm_model;

TEST(FMmodelRules, TablesHoldTheFactsCheckValues) {
  int logSineSum = 0, exponentSum = 0;
  for (int i = 0; i < 256; ++i) {
    logSineSum += logSine(i);
    exponentSum += exponent(i);
  }
  EXPECT_EQ(logSine(0), 2137);
  EXPECT_EQ(logSine(64), 352);
  EXPECT_EQ(logSine(128), 127);
  EXPECT_EQ(logSine(192), 29);
  EXPECT_EQ(logSineSum, 65406);
  EXPECT_EQ(exponent(64), 194);
  EXPECT_EQ(exponent(128), 424);
  EXPECT_EQ(exponent(192), 698);
  EXPECT_EQ(exponent(255), 1018);
  EXPECT_EQ(exponentSum, 115543);
  EXPECT_EQ(kOpmFrequency[0], 1299);
  EXPECT_EQ(kOpmFrequency[505], 2048);
  EXPECT_EQ(kOpmFrequency[512], 2062);
  EXPECT_EQ(kOpmFrequency[767], 2593);
}

TEST(FMmodelRules, IncrementsGiveTheFactsPitches) {
  // OPN: F-number 618 block 4 is middle C, 4944; F-number 1024 block 4 is 8192 (128 samples).
  EXPECT_EQ(opnIncrement(618, 4, 0, 0, opnKeyCode(618, 4), 1), 4944u);
  EXPECT_EQ(opnIncrement(1024, 4, 0, 0, opnKeyCode(1024, 4), 1), 8192u);
  // PM at its deepest: F-number 2047, PMS 7, position 7 adds 190.
  EXPECT_EQ(opnVibratoOffset(2047, 7, 7 << 2), 190);
  EXPECT_EQ(opnVibratoOffset(2047, 7, (16 | 7) << 2), -190);
  // A small F-number detuned down wraps to a very large increment.
  EXPECT_GT(opnIncrement(1, 0, 0, 7, opnKeyCode(1, 0), 1), 0x10000u);
  // OPM: KC 0x49 KF 57 is 8192; DT1 1-3 at KC 0x69 KF 57 add 6, 13, 19 to 32768.
  EXPECT_EQ(opmIncrement(0x49, 57, 0, 0, 0, 1), 8192u);
  EXPECT_EQ(opmIncrement(0x69, 57, 0, 0, 1, 1), 32768u + 6);
  EXPECT_EQ(opmIncrement(0x69, 57, 0, 0, 3, 1), 32768u + 19);
  EXPECT_EQ(opmIncrement(0x69, 57, 0, 0, 7, 1), 32768u - 19);
  // DT2 1 at KC 0x4A: position 896 folds into octave 5 at 128, T = 1458.
  EXPECT_EQ(opmIncrement(0x4A, 0, 1, 0, 0, 1), (32u * 1458) >> 2);
  // Beyond the octaves: the lowest and highest steps.
  EXPECT_EQ(opmIncrement(0x00, 0, 0, -100, 0, 1), 324u);
  EXPECT_EQ(opmIncrement(0x7E, 63, 3, 504, 0, 1), 82976u);
}

namespace {

// A sine voice on channel `channel` (0-2) of an OPN-family model: op1 of algorithm 7, TL 0, AR 31.
void writeSineVoice(FmModel* model, int channel, uint32_t fnumber) {
  for (uint32_t slot = 0; slot < 16; slot += 4) {
    modelWrite(model, 0, 0x30 + slot + channel, 0x01);
    modelWrite(model, 0, 0x40 + slot + channel, slot == 0 ? 0x00 : 0x7F);
    modelWrite(model, 0, 0x50 + slot + channel, 0x1F);
    modelWrite(model, 0, 0x80 + slot + channel, 0x0F);
  }
  modelWrite(model, 0, 0xB0 + channel, 0x07);
  modelWrite(model, 0, 0xA4 + channel, uint8_t(0x20 | fnumber >> 8));
  modelWrite(model, 0, 0xA0 + channel, uint8_t(fnumber));
}

}  // namespace

TEST(FMmodelRules, OpnPlaysAsTheOpnasFirstThreeChannels) {
  FmModel opn, opna;
  modelReset(&opn, FmChip::opn);
  modelReset(&opna, FmChip::opna);
  for (int channel = 0; channel < 3; ++channel) {
    writeSineVoice(&opn, channel, 600 + 100 * uint32_t(channel));
    writeSineVoice(&opna, channel, 600 + 100 * uint32_t(channel));
  }
  for (FmModel* model : {&opn, &opna}) {
    modelWrite(model, 0, 0x28, 0xF0);
    modelWrite(model, 0, 0x28, 0xF2);
    // What an OPN lacks: channels 4-6 and the second bank, the LFO, the stereo registers.
    modelWrite(model, 0, 0x28, 0xF4);
    modelWrite(model, 1, 0x40, 0x00);
  }
  modelWrite(&opn, 0, 0x22, 0x0F);
  modelWrite(&opn, 0, 0xB4, 0x37);
  for (int n = 0; n < 2000; ++n) {
    const ModelSample a = modelSample(&opn), b = modelSample(&opna);
    ASSERT_EQ(a.output[0], b.output[0]) << n;
    ASSERT_EQ(a.output[1], b.output[1]) << n;
  }
  EXPECT_EQ(modelChannels(FmChip::opn), 3);
  EXPECT_EQ(modelOperator(opn, 1, 0).state, EnvelopeState::release);  // never keyed
}

TEST(FMmodelRules, Opn2LowByteCommitsOnlyAHighByteWrittenSinceTheLastCommit) {
  FmModel opn2, opna;
  modelReset(&opn2, FmChip::opn2);
  modelReset(&opna, FmChip::opna);
  for (FmModel* model : {&opn2, &opna}) {
    modelWrite(model, 0, 0xA4, 0x22);
    modelWrite(model, 0, 0xA0, 0x10);  // channel 1: block 4, F-number 0x210
    modelWrite(model, 0, 0xA1, 0x20);  // no high byte since: the OPN2 ignores it
    modelWrite(model, 1, 0xA0, 0x30);  // the second bank's latch was never written
  }
  EXPECT_EQ(opn2.channel[0].fnumber, 0x210);
  EXPECT_EQ(opn2.channel[1].fnumber, 0);
  EXPECT_EQ(opn2.channel[3].fnumber, 0);
  // The OPNA's one latch serves both banks and is taken again.
  EXPECT_EQ(opna.channel[1].fnumber, 0x220);
  EXPECT_EQ(opna.channel[1].block, 4);
  EXPECT_EQ(opna.channel[3].fnumber, 0x230);
}

TEST(FMmodelRules, CsmKeysChannel3ForOneSampleAtEachTimerAOverflow) {
  for (FmChip chip : {FmChip::opna, FmChip::opn2}) {
    FmModel model;
    modelReset(&model, chip);
    writeSineVoice(&model, 2, 1024);
    writeSineVoice(&model, 0, 1024);
    modelWrite(&model, 0, 0x24, 0xFF);  // timer A value 1020: an overflow every 4 samples
    modelWrite(&model, 0, 0x25, 0x00);
    modelWrite(&model, 0, 0x27, 0x81);  // CSM, timer A running
    for (int n = 1; n <= 12; ++n) {
      modelSample(&model);
      // The overflow at the end of sample 4 keys channel 3 for sample 5 only, and so on every
      // 4 samples; AR 31 takes the level to 0 at once.
      const bool keyed = n == 5 || n == 9;
      EXPECT_EQ(modelOperator(model, 2, 0).state != EnvelopeState::release, keyed) << n;
      if (keyed) {
        EXPECT_EQ(modelOperator(model, 2, 0).level, 0) << n;
      }
      EXPECT_EQ(modelOperator(model, 0, 0).state, EnvelopeState::release) << n;  // channel 3 only
    }
  }
}
