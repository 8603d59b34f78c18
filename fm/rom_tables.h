// The two ROMs every Yamaha FM chip of ours reads (the OPN and OPM families, the OPLL and the OPL
// family alike), written once for all of them: the log-sine of a quarter wave and the fractional
// powers of two, with the two readings of them the chips share: a phase's log-sine and the
// level of a log-domain attenuation. Each chip folder lays them out for its own operator loop.
#pragma once
#include <cstdint>

namespace fm {

struct RomTables {
  uint16_t logSine[256];   // round(-log2(sin((i + 0.5) pi / 512)) x 256), in 1/256 octave units
  uint16_t exponent[256];  // round((2^(i / 256) - 1) x 1024)
};
// Built on first use (thread-safe static initialisation) from the formulas, evaluated with the
// portable series so that every target builds the same tables.
const RomTables& romTables();

// The log-sine of a 10-bit phase's magnitude: the quarter wave read forwards in the first and
// third quarters and backwards in the second and fourth (the sign is phase bit 9).
inline int sineAttenuation(const RomTables& rom, uint32_t phase) {
  return rom.logSine[(phase & 256) ? 255 - (phase & 255) : (phase & 255)];
}

// From 13 octaves down (13 x 256 log-sine units) every level is 0.
constexpr int kSilentLogAttenuation = 13 * 256;

// An operator's 14-bit level (8168 at full level) for a log-domain attenuation (log-sine + 4 x
// the envelope's attenuation): the exponent ROM gives 2 to its fraction, its whole part the
// right shift.
inline int attenuatedLevel(const RomTables& rom, int attenuation) {
  if (attenuation >= kSilentLogAttenuation) return 0;
  return ((rom.exponent[255 - (attenuation & 255)] + 1024) << 2) >> (attenuation >> 8);
}

// The signed levels of the attenuations below `count` into table[0, 2 x count): entry 2a is a's
// level and 2a + 1 its negation, the layout the chips' operator loops index by 2 x attenuation
// + sign.
void fillSignedLevels(int16_t* table, int count);

}  // namespace fm
