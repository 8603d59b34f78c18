// The operators' tables against the chip's figures: the waveform extremes the OPL3 cases measure
// and the level table's range (the ROMs they are laid out from are checked with the FM tables).
#include <gtest/gtest.h>

#include "opl/operator_tables.h"

using opl::operatorLevel;
using opl::operatorTables;

namespace {

// The level of waveform `wave` at phase p at full level.
int32_t fullLevel(int wave, int p) {
  return operatorLevel(operatorTables().signedLevel, operatorTables().wave[wave][p], opl::levelOffset(0));
}

}  // namespace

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
