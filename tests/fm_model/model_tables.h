// The model's tables: the log-sine and exponent built from their formulas, and the chips' fixed
// tables (detune, envelope steps, LFO periods and vibrato shifts, the OPM's frequency ROM)
// as the facts give them.
#pragma once
#include <cstdint>

namespace fm_model {

// -log2(sin((i + 0.5) pi / 512)) in 1/256 octave, rounded: a quarter wave, 2137 down to 0.
uint16_t logSine(int i);
// (2^(i / 256) - 1) x 1024, rounded: 0 to 1018.
uint16_t exponent(int i);
// Both, worked out once.
struct WaveTables {
  uint16_t logSine[256];
  uint16_t exponent[256];
};
const WaveTables& waveTables();

// Detune displacement by the 5-bit key code and DT & 3 (column 0 is DT 0); the same table on the
// OPN and the OPM.
extern const uint8_t kDetune[32][4];

// Envelope steps for rates below 48: the pattern by rate & 3, read at (counter >> shift) & 7.
extern const uint8_t kSlowRatePattern[4][8];
// Envelope step sizes of rates 48-63 by the tick number's low three bits.
extern const uint8_t kFastRateSteps[16][8];

// OPN LFO: FM samples per counter step, by register 0x22's rate.
extern const uint8_t kLfoPeriod[8];
// OPN vibrato: the two shifts applied to the top seven F-number bits, by PMS 1-5 and the
// position 0-7 within a quarter cycle; a shift of 7 adds nothing.
struct VibratoShifts {
  uint8_t first, second;
};
extern const VibratoShifts kVibratoShifts[5][8];

// OPM: the frequency ROM, by 64 x semitone (from C#) + key fraction; the phase step at octave 7
// is 32 times the entry.
extern const uint16_t kOpmFrequency[768];
// OPM DT2: the key-fraction steps each coarse detune adds.
extern const uint16_t kCoarseDetuneSteps[4];

}  // namespace fm_model
