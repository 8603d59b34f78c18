// The operators' tables: the eight waveforms unfolded over the 10-bit phase and the signed
// levels, laid out from the log-sine and exponent ROMs the OPL shares with the other FM chips
// (fm/rom_tables.h). Built once, on first use (thread-safe static initialisation).
//
// A sample of an operator costs two look-ups: its waveform gives the attenuation of the phase
// (in log-sine units, 1/256 octave) with the sign in bit 0; the envelope's attenuation is added
// in the log domain and the signed-level table turns the sum back into a 14-bit level.
#pragma once
#include <cstdint>

#include "fm/rom_tables.h"

namespace opl {

// From a total attenuation of 13 x 256 log-sine units on (78 dB) every level is 0: wave entries
// and envelope offsets each stop there.
constexpr int kAudibleAttenuation = fm::kSilentLogAttenuation;

struct OperatorTables {
  uint16_t wave[8][1024];  // 2 x attenuation + sign, by waveform and phase
  int16_t signedLevel[4 * kAudibleAttenuation + 2];  // by 2 x total attenuation + sign
};
const OperatorTables& operatorTables();

// The envelope's total attenuation (10 bits, 0.09375 dB a unit, four log-sine units) as it is
// added to a wave entry; in 16 bits, for attenuations below 4096.
constexpr int16_t kAudibleEnvelope = kAudibleAttenuation / 4;
constexpr uint16_t levelOffset(int16_t attenuation) {
  return static_cast<uint16_t>((attenuation < kAudibleEnvelope ? attenuation : kAudibleEnvelope) << 3);
}

// An operator's 14-bit output (+-8168 at full level) for a wave entry and the level offset of
// its attenuation.
inline int32_t operatorLevel(const int16_t* signedLevel, uint16_t waveEntry, uint16_t attenuationOffset) {
  return signedLevel[static_cast<uint32_t>(waveEntry) + attenuationOffset];
}

}  // namespace opl
