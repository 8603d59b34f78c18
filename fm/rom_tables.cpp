// The FM chips' two ROMs from their formulas, and the signed levels they give (see the header).
#include "fm/rom_tables.h"

#include <cmath>

#include "dsp/portable_math.h"

namespace fm {

namespace {

RomTables buildRomTables() {
  RomTables rom;
  for (int i = 0; i < 256; ++i) {
    const double logSine = -dsp::portableLog2(dsp::portableSinPi((i + 0.5) / 512)) * 256;
    rom.logSine[i] = static_cast<uint16_t>(std::floor(logSine + 0.5));
    const double exponent = (dsp::portableExp(i / 256.0 * dsp::kLn2) - 1) * 1024;
    rom.exponent[i] = static_cast<uint16_t>(std::floor(exponent + 0.5));
  }
  return rom;
}

}  // namespace

const RomTables& romTables() {
  static const RomTables rom = buildRomTables();
  return rom;
}

void fillSignedLevels(int16_t* table, int count) {
  const RomTables& rom = romTables();
  for (int attenuation = 0; attenuation < count; ++attenuation) {
    const int level = attenuatedLevel(rom, attenuation);
    table[2 * attenuation] = static_cast<int16_t>(level);
    table[2 * attenuation + 1] = static_cast<int16_t>(-level);
  }
}

}  // namespace fm
