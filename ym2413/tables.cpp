// The OPLL's tables (see the header); the two wave tables come from their formulas, evaluated
// with the portable series so that every target builds the same tables.
#include "ym2413/tables.h"

#include "dsp/portable_math.h"

namespace ym2413 {

namespace {

// Adding 0.5 before the truncating cast rounds to nearest only from 0 up, which both tables'
// formulas keep to.
uint16_t rounded(double x) { return static_cast<uint16_t>(x + 0.5); }

WaveTables buildWaveTables() {
  WaveTables tables;
  for (int i = 0; i < 256; ++i) {
    // The half-step offset keeps the sine above 0, so its logarithm stays finite: entry 0 comes to
    // 2137, which is kMaxLogSine, and entry 255 to 0.
    tables.logSine[i] = rounded(-dsp::portableLog2(dsp::portableSinPi((i + 0.5) / 512)) * 256);
    tables.exponent[i] = rounded((dsp::portableExp(i / 256.0 * dsp::kLn2) - 1) * 1024);
  }
  return tables;
}

OperatorTables buildOperatorTables() {
  const WaveTables& wave = waveTables();
  OperatorTables tables;
  for (int phase = 0; phase < 1024; ++phase) {
    // Odd quarters run backwards: phase 256 reads entry 255 and phase 511 entry 0.
    const int quarter = (phase & 256) ? 255 - (phase & 255) : phase & 255;
    const int sign = phase >> 9;
    // Attenuations are multiples of 8, so adding one leaves the sign in bit 0 intact.
    tables.wave[kSine][phase] = uint16_t(2 * wave.logSine[quarter] + sign);
    // The silent half is not quite zero: with no attenuation it looks up 25, which a carrier's
    // shift by 5 turns into 0.
    tables.wave[kHalfSine][phase] = sign ? uint16_t(2 * wave.logSine[0]) : tables.wave[kSine][phase];
  }
  for (int value = 0; value < kPowerEntries / 2; ++value) {
    const int shift = value >> 8;
    // Each 256 steps halve the output, and the mantissa is read backwards because a larger value
    // is quieter: value 0 gives (1018 + 1024) * 4 = 8168, value 256 gives 4084.
    const int magnitude = shift >= 13 ? 0 : ((wave.exponent[255 - (value & 255)] + 1024) * 4) >> shift;
    tables.signedPower[2 * value] = int16_t(magnitude);
    tables.signedPower[2 * value + 1] = int16_t(-magnitude);
  }
  return tables;
}

}  // namespace

const WaveTables& waveTables() {
  static const WaveTables tables = buildWaveTables();
  return tables;
}

// Built on the first call, which builds the wave tables first if need be.
const OperatorTables& operatorTables() {
  static const OperatorTables tables = buildOperatorTables();
  return tables;
}

const uint8_t kDoubledMultiple[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// setUpChannel adds the result only when positive: F-number 256 in block 5 gives 48 - 16 = 32,
// which a key-scale setting of 1 doubles to 64.
const uint8_t kKeyScaleLevel[16] = {0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56};

const uint8_t kEnvelopeSlowPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

const uint8_t kEnvelopeFastSteps[12][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2},
    {1, 2, 2, 2, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4},
    {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
};

// phaseStep halves the product: for F-number 448, whose top bits are 7, the first entry adds 8 * 7
// / 2 = 28 to 3584.
const int8_t kVibratoSteps[8] = {8, 4, 0, -4, -8, -4, 0, 4};

const Instrument kMelodyRom[kRomInstruments] = {
    {{0x71, 0x61, 0x1E, 0x17, 0xEF, 0x7F, 0x00, 0x17}},  // 1 violin
    {{0x13, 0x41, 0x1A, 0x0D, 0xF8, 0xF7, 0x23, 0x13}},  // 2 guitar
    {{0x13, 0x01, 0x99, 0x00, 0xF2, 0xC4, 0x11, 0x23}},  // 3 piano
    {{0x31, 0x61, 0x0E, 0x07, 0x98, 0x64, 0x70, 0x27}},  // 4 flute
    {{0x22, 0x21, 0x1E, 0x06, 0xBF, 0x76, 0x00, 0x28}},  // 5 clarinet
    {{0x31, 0x22, 0x16, 0x05, 0xE0, 0x71, 0x0F, 0x18}},  // 6 oboe
    {{0x21, 0x61, 0x1D, 0x07, 0x82, 0x8F, 0x10, 0x07}},  // 7 trumpet
    {{0x23, 0x21, 0x2D, 0x14, 0xFF, 0x7F, 0x00, 0x07}},  // 8 organ
    {{0x41, 0x61, 0x1B, 0x06, 0x64, 0x65, 0x10, 0x17}},  // 9 horn
    {{0x61, 0x61, 0x0B, 0x18, 0x85, 0xFF, 0x81, 0x07}},  // 10 synthesizer
    {{0x13, 0x01, 0x83, 0x11, 0xFA, 0xE4, 0x10, 0x04}},  // 11 harpsichord
    {{0x17, 0x81, 0x23, 0x07, 0xF8, 0xF8, 0x22, 0x12}},  // 12 vibraphone
    {{0x61, 0x50, 0x0C, 0x05, 0xF2, 0xF5, 0x29, 0x42}},  // 13 synth bass
    {{0x01, 0x01, 0x54, 0x03, 0xC3, 0x92, 0x03, 0x02}},  // 14 acoustic bass
    {{0x41, 0x41, 0x89, 0x03, 0xF1, 0xE5, 0x11, 0x13}},  // 15 electric guitar
};

// Indexed by channel from kFirstDrumChannel. In the last two rows operatorLevel ignores the third
// byte's low six bits, but its top two still set key scaling.
const Instrument kRhythmRom[3] = {
    {{0x01, 0x01, 0x18, 0x0F, 0xDF, 0xF8, 0x6A, 0x6D}},  // bass drum
    {{0x01, 0x01, 0x00, 0x00, 0xC8, 0xD8, 0xA7, 0x48}},  // high hat (modulator), snare (carrier)
    {{0x05, 0x01, 0x00, 0x00, 0xF8, 0xAA, 0x59, 0x55}},  // tom (modulator), top cymbal (carrier)
};

}  // namespace ym2413
