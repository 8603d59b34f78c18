// The FM engine's tables (see the header); the two wave tables come from their formulas,
// evaluated with the portable series so that every target builds the same tables.
#include "fm/tables.h"

#include <cmath>

#include "dsp/portable_math.h"

namespace fm {

namespace {

// Sampling at i + 0.5 keeps the sine above 0, where the logarithm would be infinite: entry 0 is
// 2137 and entry 255 is 0. Adding 0.5 before floor rounds to nearest.
FmWaveTables buildWaveTables() {
  FmWaveTables tables;
  for (int i = 0; i < 256; ++i) {
    double logSine = -dsp::portableLog2(dsp::portableSinPi((i + 0.5) / 512)) * 256;
    tables.logSine[i] = static_cast<uint16_t>(std::floor(logSine + 0.5));
    double exponent = (dsp::portableExp(i / 256.0 * dsp::kLn2) - 1) * 1024;
    tables.exponent[i] = static_cast<uint16_t>(std::floor(exponent + 0.5));
  }
  return tables;
}

// Folds the sign into the low bit of both tables' indexing, so a signedLogSine word plus an even
// attenuation can index signedPower directly.
FmOperatorTables buildOperatorTables() {
  const FmWaveTables& wave = fmWaveTables();
  FmOperatorTables tables;
  for (int phase = 0; phase < 1024; ++phase) {
    int half = phase & 511;
    // The second quarter reads the quarter wave backwards: phase 300 takes entry 255 - 44 = 211.
    int logSine = wave.logSine[(half & 256) ? 255 - (half & 255) : half];
    tables.signedLogSine[phase] = static_cast<uint16_t>(2 * logSine + (phase >> 9));
  }
  for (int value = 0; value < kFmPowerEntries; ++value) {
    int shift = value >> 8;
    // The 1024 restores the leading one the exponent table leaves out. Value 0 gives (1018 + 1024)
    // << 2 = 8168 and value 256 half of it, 4084. The test for 13 also bounds the shift count.
    int magnitude = shift >= 13 ? 0 : ((wave.exponent[255 - (value & 255)] + 1024) << 2) >> shift;
    tables.signedPower[2 * value] = static_cast<int16_t>(magnitude);
    tables.signedPower[2 * value + 1] = static_cast<int16_t>(-magnitude);
  }
  return tables;
}

}  // namespace

const FmWaveTables& fmWaveTables() {
  static const FmWaveTables tables = buildWaveTables();
  return tables;
}

// Building these calls fmWaveTables, so the wave tables must not depend on this one in turn.
const FmOperatorTables& fmOperatorTables() {
  static const FmOperatorTables tables = buildOperatorTables();
  return tables;
}

// Rows are key codes 0-31, columns the detune's size; detuneDisplacement applies the sign.
const uint8_t kDetuneTable[32][4] = {
    {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 1, 2, 2},   {0, 1, 2, 3},
    {0, 1, 2, 3},  {0, 1, 2, 3},  {0, 1, 2, 4},  {0, 1, 3, 4},  {0, 1, 3, 4},   {0, 1, 3, 5},
    {0, 2, 4, 5},  {0, 2, 4, 6},  {0, 2, 4, 6},  {0, 2, 5, 7},  {0, 2, 5, 8},   {0, 3, 6, 8},
    {0, 3, 6, 9},  {0, 3, 7, 10}, {0, 4, 8, 11}, {0, 4, 8, 12}, {0, 4, 9, 13},  {0, 5, 10, 14},
    {0, 5, 11, 16}, {0, 6, 12, 17}, {0, 6, 13, 19}, {0, 7, 14, 20}, {0, 8, 16, 22}, {0, 8, 16, 22},
    {0, 8, 16, 22}, {0, 8, 16, 22},
};

// Indexed by the top four bits of an 11-bit F-number: 0x400 gives index 8, note 2, and with block
// 4 key code 18.
const uint8_t kKeyCodeNote[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};

// The rows hold four, five, six and seven ones in eight steps.
const uint8_t kEnvelopeSlowPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

// Row sums go on from 8 through 10, 12 and 14 to 16, doubling every four rows until the last four
// stay at 8 a step.
const uint8_t kEnvelopeFastSteps[16][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2},
    {1, 2, 2, 2, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4},
    {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8},
    {8, 8, 8, 8, 8, 8, 8, 8},
};

const uint8_t kLfoPeriods[8] = {108, 77, 71, 67, 62, 44, 8, 5};

// Rows are PMS 1-5, with 6 and 7 sharing the last; columns are positions in a quarter cycle. A
// shift of 7 drops its term.
const PmShiftPair kPmShifts[5][8] = {
    {{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 2}, {7, 2}, {7, 2}, {7, 2}},
    {{7, 7}, {7, 7}, {7, 7}, {7, 2}, {7, 2}, {7, 2}, {1, 7}, {1, 7}},
    {{7, 7}, {7, 7}, {7, 2}, {7, 2}, {1, 7}, {1, 7}, {1, 2}, {1, 2}},
    {{7, 7}, {7, 7}, {7, 2}, {1, 7}, {1, 7}, {1, 7}, {1, 2}, {0, 7}},
    {{7, 7}, {7, 7}, {1, 7}, {1, 2}, {0, 7}, {0, 7}, {0, 2}, {0, 1}},
};

const uint8_t kAmShifts[4] = {7, 3, 1, 0};

}  // namespace fm
