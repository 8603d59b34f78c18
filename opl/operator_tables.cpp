// The operators' tables (see the header): the waveforms from the sine's quarter wave as each
// shape reads it, the levels from the exponent ROM.
#include "opl/operator_tables.h"

namespace opl {

namespace {

uint16_t waveEntry(int attenuation, bool negative) {
  return static_cast<uint16_t>((attenuation < kAudibleAttenuation ? attenuation : kAudibleAttenuation) << 1 |
                               (negative ? 1 : 0));
}

// The sine at phase p, its sign dropped where keepSign is false.
uint16_t sine(const fm::RomTables& t, int p, bool keepSign = true) {
  return waveEntry(fm::sineAttenuation(t, uint32_t(p)), keepSign && (p & 512));
}

uint16_t waveAt(const fm::RomTables& t, int wave, int p) {
  // Where a waveform is "silent" the chip still reads the quietest sine entry, positive.
  const uint16_t silent = waveEntry(t.logSine[0], false);
  const bool firstHalf = p < 512;
  switch (wave) {
    case 0: return sine(t, p);
    case 1: return firstHalf ? sine(t, p) : silent;                   // half sine
    case 2: return sine(t, p, false);                                 // absolute sine
    case 3: return (p & 256) ? silent : sine(t, p, false);            // quarter pulses
    case 4: return firstHalf ? sine(t, 2 * p & 1023) : silent;        // alternating sine
    case 5: return firstHalf ? sine(t, 2 * p & 511, false) : silent;  // camel sine
    case 6: return waveEntry(0, p & 512);                             // square
    default: return firstHalf ? waveEntry(8 * p, false) : waveEntry(8 * (1023 - p), true);  // log saw
  }
}

OperatorTables buildTables() {
  const fm::RomTables& rom = fm::romTables();
  OperatorTables t{};
  for (int wave = 0; wave < 8; ++wave)
    for (int p = 0; p < 1024; ++p) t.wave[wave][p] = waveAt(rom, wave, p);
  // The entries from the audible limit on stay 0.
  fm::fillSignedLevels(t.signedLevel, kAudibleAttenuation);
  return t;
}

}  // namespace

const OperatorTables& operatorTables() {
  static const OperatorTables tables = buildTables();
  return tables;
}

}  // namespace opl
