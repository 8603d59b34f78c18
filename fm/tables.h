// The FM engine's fixed tables: the log-sine and exponent ROMs (rom_tables.h) laid out for the
// operator's loop, and the chips' constant tables for detune, key code, LFO periods, vibrato
// shifts and tremolo sensitivities, and the OPM's frequency ROM and coarse detune; the envelope
// steps are those every FM chip shares (envelope_steps.h).
#pragma once
#include <cstdint>

#include "fm/envelope_steps.h"
#include "fm/rom_tables.h"

namespace fm {

// The deepest tremolo of any chip, in envelope units: the OPM's AM value 253 at AMS 3 (x 4).
constexpr int kFmMostTremolo = 4 * 253;
// The largest attenuation the sample loops hand the output stage: an operator's base, capped at
// 832 (operator.h's kSilentAttenuation, from which the output is 0), plus the deepest tremolo.
constexpr int kFmMostAttenuation = 832 + kFmMostTremolo;

// The two ROMs unfolded for the operator's inner loop, with the sign carried in the lowest
// bit of the index so that the loop needs no sign arithmetic: the log-sine over the whole wave
// as 2 x log-sine + the half-wave bit (phase bit 9), and the signed exponent with its shift
// applied, indexed by 2 x the whole log-domain value (log-sine + 4 x attenuation, below
// 2137 + 4 x kFmMostAttenuation + 1) + the sign bit.
constexpr int kFmMaxLogSine = 2137;
constexpr int kFmPowerEntries = kFmMaxLogSine + 4 * kFmMostAttenuation + 3;
struct FmOperatorTables {
  uint16_t signedLogSine[1024];
  int16_t signedPower[2 * kFmPowerEntries];  // 0 from 13 octaves down
};
const FmOperatorTables& fmOperatorTables();

// Detune displacement in frequency-word units, by key code and DT & 3 (DT 0 adds nothing).
extern const uint8_t kDetuneTable[32][4];
// The two low key-code bits N, by the top four F-number bits (F-number >> 7).
extern const uint8_t kKeyCodeNote[16];

// FM samples per LFO counter step, by the rate field of register 0x22.
extern const uint8_t kLfoPeriods[8];
// Vibrato shift pairs by PMS (1-5; 6 and 7 use 5's) and position 0-7; a shift of 7 adds nothing.
struct PmShiftPair {
  uint8_t first, second;
};
extern const PmShiftPair kPmShifts[5][8];
// Right shift applied to a sample's raw tremolo value, by AMS: the OPN's raw value is its
// counter's triangle (0-126), the OPM's four times its AM value (0-1012). kTremoloOffShift
// leaves nothing of either.
constexpr uint8_t kTremoloOffShift = 16;
extern const uint8_t kAmShifts[4];
extern const uint8_t kOpmAmShifts[4];

// OPM: the frequency ROM, by 64 x semitone (from C#) + key fraction; the phase step at octave 7
// is 32 times the entry.
constexpr int kOpmOctaveSteps = 768;
extern const uint16_t kOpmFrequency[kOpmOctaveSteps];
// OPM: the key-fraction steps each DT2 value adds.
extern const uint16_t kOpmCoarseDetuneSteps[4];

}  // namespace fm
