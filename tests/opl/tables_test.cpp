// The operators' tables against the chip's figures: the two ROMs' check values, the waveform
// extremes the OPL3 cases measure, and the level table's range.
#include <gtest/gtest.h>

#include "opl/operator_tables.h"

using opl::operatorLevel;
using opl::operatorTables;

namespace {

int sum(const uint16_t* table) {
  int total = 0;
  for (int i = 0; i < 256; ++i) total += table[i];
  return total;
}

// The level of waveform `wave` at phase p at full level.
int32_t fullLevel(int wave, int p) {
  return operatorLevel(operatorTables().signedLevel, operatorTables().wave[wave][p], opl::levelOffset(0));
}

}  // namespace

TEST(OplTables, TheRomsHoldTheChipsValues) {
  const opl::OperatorTables& t = operatorTables();
  EXPECT_EQ(t.logSine[0], 2137);
  EXPECT_EQ(t.logSine[64], 352);
  EXPECT_EQ(t.logSine[128], 127);
  EXPECT_EQ(t.logSine[192], 29);
  EXPECT_EQ(t.logSine[255], 0);
  EXPECT_EQ(sum(t.logSine), 65406);
  EXPECT_EQ(t.exponent[64], 194);
  EXPECT_EQ(t.exponent[128], 424);
  EXPECT_EQ(t.exponent[192], 698);
  EXPECT_EQ(t.exponent[255], 1018);
  EXPECT_EQ(sum(t.exponent), 115543);
}

TEST(OplTables, WaveformsReachTheLevelsTheChipPlays) {
  EXPECT_EQ(fullLevel(0, 255), 8168);
  EXPECT_EQ(fullLevel(0, 767), -8168);
  EXPECT_EQ(fullLevel(1, 700), 25);   // a silent half: the quietest sine entry, positive
  EXPECT_EQ(fullLevel(2, 767), 8168);
  EXPECT_EQ(fullLevel(3, 300), 25);
  EXPECT_EQ(fullLevel(6, 600), -8168);
  EXPECT_EQ(fullLevel(7, 1016), -7020);  // the log saw near the end of its falling half
  // From the audible limit on every level is 0, whatever the wave entry.
  EXPECT_EQ(operatorLevel(operatorTables().signedLevel, operatorTables().wave[6][0], opl::levelOffset(832)), 0);
  EXPECT_EQ(operatorLevel(operatorTables().signedLevel, operatorTables().wave[7][511], opl::levelOffset(1023)), 0);
}
