// The eight waveforms as the operators read them, and the operator's output: each waveform is a
// table over the 10-bit phase of its log-sine attenuation and sign, so that a sample costs one
// look-up whatever the waveform; the envelope's attenuation is added in the log domain and the
// sum goes back to a 14-bit level through the exponent table, as the chip does, here kept as one
// table of signed levels.
#pragma once
#include <array>
#include <cstdint>

#include "opl/sine_tables.h"

namespace opl {

// An entry is the attenuation shifted left by one with the sign (1 = negative) in bit 0.
using WaveTable = std::array<uint16_t, 1024>;

namespace waves {

// From an attenuation of 13 x 256 log-sine units on (78 dB) every level is 0: the tables stop
// there, and larger attenuations are kept at it.
constexpr int kAudibleAttenuation = 13 * 256;

constexpr uint16_t entry(int attenuation, bool negative) {
  return static_cast<uint16_t>((attenuation < kAudibleAttenuation ? attenuation : kAudibleAttenuation) << 1 |
                               (negative ? 1 : 0));
}
// The sine at phase p: the quarter wave mirrored in the second and fourth quarters.
constexpr uint16_t sine(int p, bool keepSign = true) {
  const int quarter = (p & 256) ? 255 - (p & 255) : (p & 255);
  return entry(kLogSine[quarter], keepSign && (p & 512));
}
// Where a waveform is "silent" the chip still reads the quietest sine entry, positive.
constexpr uint16_t kSilent = entry(kLogSine[0], false);

constexpr uint16_t at(int wave, int p) {
  const bool firstHalf = p < 512;
  switch (wave) {
    case 0: return sine(p);
    case 1: return firstHalf ? sine(p) : kSilent;                      // half sine
    case 2: return sine(p, false);                                     // absolute sine
    case 3: return (p & 256) ? kSilent : sine(p, false);               // quarter pulses
    case 4: return firstHalf ? sine(2 * p & 1023) : kSilent;           // alternating sine
    case 5: return firstHalf ? sine(2 * p & 511, false) : kSilent;     // camel sine
    case 6: return entry(0, p & 512);                                  // square
    default: return firstHalf ? entry(8 * p, false) : entry(8 * (1023 - p), true);  // log saw
  }
}

constexpr std::array<WaveTable, 8> makeWaveTables() {
  std::array<WaveTable, 8> tables{};
  for (int wave = 0; wave < 8; ++wave)
    for (int p = 0; p < 1024; ++p) tables[wave][p] = at(wave, p);
  return tables;
}

// The signed level of a total attenuation A (wave and envelope, in log-sine units) with a sign:
// entry 2A + sign. The chip raises 2 to the fraction of A from the exponent table and shifts by
// its whole part. Wave entries and envelope offsets each stop at the audible limit, so the table
// covers their sum.
using LevelTable = std::array<int16_t, 4 * kAudibleAttenuation + 2>;

constexpr LevelTable makeLevels() {
  LevelTable levels{};
  for (int a = 0; a < kAudibleAttenuation; ++a) {
    const int magnitude = ((kExponent[255 - (a & 255)] + 1024) << 2) >> (a >> 8);
    levels[2 * a] = static_cast<int16_t>(magnitude);
    levels[2 * a + 1] = static_cast<int16_t>(-magnitude);
  }
  return levels;
}

}  // namespace waves

inline constexpr std::array<WaveTable, 8> kWaveTables = waves::makeWaveTables();
inline constexpr waves::LevelTable kSignedLevels = waves::makeLevels();

// The envelope's total attenuation (10 bits, 0.09375 dB a unit, four log-sine units) as it is
// added to a wave entry; in 16 bits, for attenuations below 4096.
constexpr int16_t kAudibleEnvelope = waves::kAudibleAttenuation / 4;
constexpr uint16_t levelOffset(int16_t attenuation) {
  return static_cast<uint16_t>((attenuation < kAudibleEnvelope ? attenuation : kAudibleEnvelope) << 3);
}

// An operator's 14-bit output (+-8168 at full level) for a wave entry and the level offset of
// its attenuation.
inline int32_t operatorLevel(uint16_t waveEntry, uint16_t attenuationOffset) {
  return kSignedLevels[static_cast<uint32_t>(waveEntry) + attenuationOffset];
}

}  // namespace opl
