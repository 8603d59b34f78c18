// The operators' tables (see the header): the ROMs from their formulas, the waveforms from the
// sine's quarter wave as each shape reads it, the levels from the exponent ROM.
#include "opl/operator_tables.h"

#include <cmath>

#include "dsp/portable_math.h"

namespace opl {

namespace {

uint16_t waveEntry(int attenuation, bool negative) {
  return static_cast<uint16_t>((attenuation < kAudibleAttenuation ? attenuation : kAudibleAttenuation) << 1 |
                               (negative ? 1 : 0));
}

// The sine at phase p: the quarter wave mirrored in the second and fourth quarters.
uint16_t sine(const OperatorTables& t, int p, bool keepSign = true) {
  const int quarter = (p & 256) ? 255 - (p & 255) : (p & 255);
  return waveEntry(t.logSine[quarter], keepSign && (p & 512));
}

uint16_t waveAt(const OperatorTables& t, int wave, int p) {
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
  OperatorTables t{};
  for (int i = 0; i < 256; ++i) {
    const double logSine = -dsp::portableLog2(dsp::portableSinPi((i + 0.5) / 512)) * 256;
    t.logSine[i] = static_cast<uint16_t>(std::floor(logSine + 0.5));
    const double exponent = (dsp::portableExp(i / 256.0 * dsp::kLn2) - 1) * 1024;
    t.exponent[i] = static_cast<uint16_t>(std::floor(exponent + 0.5));
  }
  for (int wave = 0; wave < 8; ++wave)
    for (int p = 0; p < 1024; ++p) t.wave[wave][p] = waveAt(t, wave, p);
  // The chip raises 2 to the fraction of the attenuation and shifts by its whole part; the
  // entries from the audible limit on stay 0.
  for (int a = 0; a < kAudibleAttenuation; ++a) {
    const int magnitude = ((t.exponent[255 - (a & 255)] + 1024) << 2) >> (a >> 8);
    t.signedLevel[2 * a] = static_cast<int16_t>(magnitude);
    t.signedLevel[2 * a + 1] = static_cast<int16_t>(-magnitude);
  }
  return t;
}

}  // namespace

const OperatorTables& operatorTables() {
  static const OperatorTables tables = buildTables();
  return tables;
}

}  // namespace opl
