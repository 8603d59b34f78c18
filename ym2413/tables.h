// The OPLL's fixed tables: the FM chips' log-sine and exponent ROMs (fm/rom_tables.h) laid out
// for the operator, the frequency multipliers, the key-scale levels, the vibrato's steps, and the
// instrument ROM (fifteen melody instruments and the three rhythm data sets). Its envelope steps
// are those of every FM chip (fm/envelope_steps.h).
#pragma once
#include <cstdint>

namespace ym2413 {

// The log-sine and exponent ROMs laid out for the operator's sample, with the sign carried in the
// lowest bit of the index: each waveform over a whole period as 2 x log-sine + the sign (phase
// bit 9), the half sine's silent half as the quietest positive value; and the signed output for
// 2 x the log-domain value (log-sine + 4 x attenuation) + the sign, 0 from 13 octaves down.
constexpr int kSine = 0, kHalfSine = 1;
constexpr int kMaxLogSine = 2137;
constexpr int kPowerEntries = 2 * (kMaxLogSine + 4 * 1023 + 1);
static_assert(2 * kMaxLogSine + 1 + 8 * 1023 < kPowerEntries, "the loudest wave entry at the largest attenuation");
struct OperatorTables {
  uint16_t wave[2][1024];
  int16_t signedPower[kPowerEntries];
};
const OperatorTables& operatorTables();

// The multiplier field's factor, doubled (MUL 0 is x 1/2; 11, 13 and 15 repeat their neighbours).
extern const uint8_t kDoubledMultiple[16];
// Key-scale level base by the top four F-number bits, before the block's 8 units an octave.
extern const uint8_t kKeyScaleLevel[16];

// Vibrato's frequency-word offset in eighths of the F-number's top three bits, by the vibrato
// counter's step (1024 samples each).
extern const int8_t kVibratoSteps[8];

// One instrument in the user registers' layout (0x00-0x07): per operator (modulator, carrier) the
// AM/VIB/EG/KSR/MUL byte, then the levels byte, the KSL/waveform/feedback byte, AR/DR and SL/RR.
struct Instrument {
  uint8_t bytes[8];
};
constexpr int kRomInstruments = 15;
// Instruments 1-15, in the order of their numbers.
extern const Instrument kMelodyRom[kRomInstruments];
// The bass drum's pair, the high hat and snare's, and the tom and cymbal's.
extern const Instrument kRhythmRom[3];

}  // namespace ym2413
