// One FM operator: its register-derived settings, phase and envelope state, the envelope rules
// of its chip, and the output stage that turns phase and attenuation into the 14-bit signed
// value (log-sine, exponent).
#pragma once
#include <cstdint>

#include "fm/tables.h"

namespace fm {

enum class EnvelopeState : uint8_t { attack, decay, sustain, release };

struct FmOperator {
  // Phase generator.
  // Both in the top 20 bits of the word, so that the accumulator wraps with the word and the
  // sample loop needs no mask.
  uint32_t phase;      // 20-bit accumulator
  uint32_t increment;  // per FM sample, with the current vibrato offset
  // Envelope generator.
  int32_t level;        // 10-bit attenuation, 0 loudest, 1023 silent
  EnvelopeState state;
  bool keyOn;           // the key register's bit
  bool csmKey;          // CSM's one-sample key-on; the operator is keyed while either is set
  bool inverted;        // SSG-type envelope: the level is heard as 0x200 - level
  // Register fields.
  uint8_t detune, multiple, keyScale, amEnabled, ssgMode;
  uint8_t coarseDetune;  // the OPM's DT2
  uint8_t attackRate, decayRate, sustainRate, releaseRate;  // 5-bit; release as 2 RR + 1
  int32_t totalLevel;   // in envelope units (TL * 8)
  int32_t sustainLevel; // the decay target in envelope units (32 * SL, SL 15 counting as 31)
  // The envelope rules of the chip, set at reset (see FmChipRules).
  uint16_t sustainSpan;    // the decay ends while level - sustainLevel, unsigned, is at most this
  int16_t forcedOffLevel;  // outside the attack, a level from this on drops to silence and release
  int16_t silentAbove;     // a level above this is heard as silence
  // Frequency in use (channel 3's operators may have their own in the special mode); the key
  // code is the 5-bit one that detune and key scaling read.
  uint16_t fnumber;
  uint8_t block, keyCode;
  uint8_t rate[4];      // effective 6-bit rate for each envelope state
  // Heard level plus total level, capped at kSilentAttenuation; refreshed when either changes.
  int32_t attenuationBase;
};

// From this attenuation on the exponent shift is 13 or more, whatever the phase, so the
// operator's output is exactly 0.
constexpr int32_t kSilentAttenuation = 832;

// An attenuation as it is added to the log-sine in the exponent table's index (see below).
inline uint32_t attenuationIndex(int32_t attenuation) { return static_cast<uint32_t>(attenuation) << 3; }

// The operator output for a 10-bit phase and an attenuation given as attenuationIndex(): -8168..8168.
// The log-sine and the attenuation add in the log domain; the exponent turns the sum back into a
// magnitude, and phase bit 9 gives the sign (both tables carry it in the index's lowest bit).
inline int32_t operatorOutputAt(const FmOperatorTables& tables, uint32_t phase, uint32_t attenuation) {
  // Unsigned, so that the index needs no sign extension on 64-bit targets.
  return tables.signedPower[tables.signedLogSine[phase] + attenuation];
}

// The same for a 10-bit attenuation.
inline int32_t operatorOutput(const FmOperatorTables& tables, uint32_t phase, int32_t attenuation) {
  return operatorOutputAt(tables, phase, attenuationIndex(attenuation));
}

}  // namespace fm
