// Pitch formulas: FM f = F-number * 2^(block-1) * fs / 2^20, SSG f = clock / (64 * period),
// ADPCM-B playback rate = delta-N * fs / 65536.
#include "pitch.h"

#include <cmath>

namespace compose {

// Turns MIDI note numbers into register values through noteFrequency, in doubles, rounding once at
// the end. The SSG and ADPCM-B functions return 0 for a value outside the register's range;
// fmPitch does not check, so its callers need fmNoteInRange.
double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

bool fmNoteInRange(int midiNote) { return midiNote >= 12 && midiNote < 108; }

FmPitch fmPitch(int midiNote) {
  int block = midiNote / 12 - 1;
  // Note 69: block 69 / 12 - 1 = 4, F-number 440 * 1048576 / 55466.67 / 8 = 1039.75, rounded to
  // 1040.
  double fnumber = noteFrequency(midiNote) * 1048576.0 / kFmRate / std::ldexp(1.0, block - 1);
  return FmPitch{block, static_cast<int>(std::lround(fnumber))};
}

int ssgPeriod(int midiNote) {
  long period = std::lround(ym2608::kPc98ChipClockHz / 64.0 / noteFrequency(midiNote));
  return period >= 1 && period <= 4095 ? static_cast<int>(period) : 0;
}

int adpcmDeltaN(int midiNote, double baseFrequency, int sampleRate) {
  double rate = sampleRate * noteFrequency(midiNote) / baseFrequency;
  long deltaN = std::lround(rate * 65536.0 / kFmRate);
  return deltaN >= 1 && deltaN <= 65535 ? static_cast<int>(deltaN) : 0;
}

}  // namespace compose
