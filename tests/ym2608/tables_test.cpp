// The FM tables' check values and the phase generator's arithmetic against the chip facts.
#include <gtest/gtest.h>

#include <numeric>

#include "fm/envelope.h"
#include "fm/operator.h"
#include "fm/phase.h"
#include "fm/rom_tables.h"
#include "fm/tables.h"

using namespace fm;

// The two ROMs of every FM chip (the OPLL's and the OPL family's tables are laid out from them).
TEST(FmTables, LogSineAndExponentMatchTheirCheckValues) {
  const RomTables& t = romTables();
  EXPECT_EQ(t.logSine[0], 2137);
  EXPECT_EQ(t.logSine[1], 1731);
  EXPECT_EQ(t.logSine[64], 352);
  EXPECT_EQ(t.logSine[128], 127);
  EXPECT_EQ(t.logSine[192], 29);
  EXPECT_EQ(t.logSine[255], 0);
  EXPECT_EQ(std::accumulate(t.logSine, t.logSine + 256, 0), 65406);
  EXPECT_EQ(t.exponent[0], 0);
  EXPECT_EQ(t.exponent[64], 194);
  EXPECT_EQ(t.exponent[128], 424);
  EXPECT_EQ(t.exponent[192], 698);
  EXPECT_EQ(t.exponent[255], 1018);
  EXPECT_EQ(std::accumulate(t.exponent, t.exponent + 256, 0), 115543);
}

TEST(FmTables, OperatorOutputFollowsTheQuarterWaveSymmetry) {
  const FmOperatorTables& t = fmOperatorTables();
  EXPECT_EQ(operatorOutput(t, 255, 0), 8168);   // peak of the first quarter
  EXPECT_EQ(operatorOutput(t, 256, 0), 8168);   // mirrored
  EXPECT_EQ(operatorOutput(t, 0, 0), -operatorOutput(t, 512, 0));
  EXPECT_EQ(operatorOutput(t, 100, 0), operatorOutput(t, 411, 0));
  EXPECT_EQ(operatorOutput(t, 255, 64), 4084);  // 64 envelope units are one octave
  // The largest attenuation that can still be heard, and the first that cannot.
  EXPECT_NE(operatorOutput(t, 255, kSilentAttenuation - 1), 0);
  for (uint32_t phase = 0; phase < 1024; ++phase) ASSERT_EQ(operatorOutput(t, phase, kSilentAttenuation), 0);
}

TEST(PhaseGenerator, IncrementAndKeyCode) {
  EXPECT_EQ(phaseIncrement(618, 4, 0, 0, keyCode(618, 4), 1), 4944u);  // middle C
  EXPECT_EQ(phaseIncrement(1024, 4, 0, 0, 0, 0), 4096u);  // MUL 0 halves
  EXPECT_EQ(phaseIncrement(1024, 4, 0, 0, 0, 3), 3 * 8192u);
  // DT 1-3 add and 5-7 subtract the table's displacement (key code 26: 6, 13, 19).
  EXPECT_EQ(phaseIncrement(1024, 6, 0, 3, 26, 1), 32768u + 19);
  EXPECT_EQ(phaseIncrement(1024, 6, 0, 7, 26, 1), 32768u - 19);
  // A small F-number with a negative detune wraps to a very large increment.
  EXPECT_EQ(phaseIncrement(1, 0, 0, 7, 0, 1), (0x20000u - 2) & 0xFFFFF);
  struct { uint16_t fnumber; uint8_t block; uint8_t code; } keyCodes[] = {
      {0x37F, 0, 0}, {0x380, 0, 1}, {0x400, 2, 10}, {0x480, 7, 31}, {0x7FF, 3, 15}};
  for (const auto& c : keyCodes) EXPECT_EQ(keyCode(c.fnumber, c.block), c.code) << c.fnumber;
}

TEST(PhaseGenerator, VibratoOffsets) {
  // F-number 0x7F0 has F7 = 127: PMS 7 at the crest gives the full 190.
  EXPECT_EQ(vibratoOffset(0x7F0, 7, 7 * 4), 190);
  EXPECT_EQ(vibratoOffset(0x7F0, 7, (16 + 7) * 4), -190);  // second half cycle subtracts
  EXPECT_EQ(vibratoOffset(0x7F0, 0, 7 * 4), 0);
  EXPECT_EQ(vibratoOffset(0x7F0, 1, 3 * 4), 0);            // PMS 1 starts at position 4
  EXPECT_EQ(vibratoOffset(0x7F0, 1, 4 * 4), (127 >> 2) >> 2);
  EXPECT_EQ(vibratoOffset(0x7F0, 5, 8 * 4), vibratoOffset(0x7F0, 5, 7 * 4));  // falls back
}

TEST(EnvelopeGenerator, StepSizesByRateAndCounter) {
  // Rate 48 steps by 1 on every tick, 60 and above by 8; the fast rates follow the low bits.
  for (uint32_t tick = 1; tick < 9; ++tick) {
    EXPECT_EQ(envelopeStep(envelopeClock(tick), 48), 1);
    EXPECT_EQ(envelopeStep(envelopeClock(tick), 63), 8);
  }
  EXPECT_EQ(envelopeStep(envelopeClock(3), 49), 2);
  EXPECT_EQ(envelopeStep(envelopeClock(2), 49), 1);
  // Slow rates step only on multiples of 2^(11 - rate / 4), never at counter 0 or rate 0.
  int steps44 = 0, steps4 = 0, steps0 = 0;
  for (uint32_t tick = 0; tick < 8192; ++tick) {
    steps44 += envelopeStep(envelopeClock(tick), 44);
    steps4 += envelopeStep(envelopeClock(tick), 4);
    steps0 += envelopeStep(envelopeClock(tick), 0);
  }
  EXPECT_EQ(steps44, 8192 / 2);  // every tick is due; pattern 0 steps on half of them
  EXPECT_EQ(steps4, 2 * 2);      // due at 1024, 2048, 3072 of each 4096; indices 1 and 3 step
  EXPECT_EQ(steps0, 0);
  EXPECT_EQ(envelopeStep(envelopeClock(4096), 47), 0);  // the counter wraps to 0 in 12 bits
}
