// The eight waveforms as the operators read them, and the operator's output: each waveform is a
// table over the 10-bit phase of its log-sine attenuation and sign, so that a sample costs one
// look-up whatever the waveform; the attenuation then goes back to a 14-bit level through the
// exponent table, as the chip does.
#pragma once
#include <array>
#include <cstdint>

#include "opl/sine_tables.h"

namespace opl {

// An entry is the attenuation shifted left by one with the sign (1 = negative) in bit 0.
using WaveTable = std::array<uint16_t, 1024>;

namespace waves {

constexpr uint16_t entry(int attenuation, bool negative) {
  return static_cast<uint16_t>(attenuation << 1 | (negative ? 1 : 0));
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

// The level for each low byte of an attenuation, before the shift by its high bits.
constexpr std::array<uint16_t, 256> makeLevels() {
  std::array<uint16_t, 256> levels{};
  for (int i = 0; i < 256; ++i) levels[i] = static_cast<uint16_t>((kExponent[255 - i] + 1024) << 2);
  return levels;
}

}  // namespace waves

inline constexpr std::array<WaveTable, 8> kWaveTables = waves::makeWaveTables();
inline constexpr std::array<uint16_t, 256> kLevelMantissa = waves::makeLevels();

// An operator's 14-bit output (+-8168 at full level) for a table entry and the envelope's
// total attenuation (10 bits, four log-sine units each).
inline int32_t operatorLevel(uint16_t waveEntry, uint32_t attenuation) {
  const uint32_t total = (waveEntry >> 1) + (attenuation << 2);
  const int32_t magnitude = kLevelMantissa[total & 255] >> (total >> 8);
  return (waveEntry & 1) ? -magnitude : magnitude;
}

}  // namespace opl
