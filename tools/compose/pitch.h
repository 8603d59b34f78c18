// Pitch to register values for the chip run at the PC-98 clock: FM block and F-number, SSG tone
// period, ADPCM-B delta-N.
#pragma once
#include <cstdint>

#include "ym2608/pc98_clock.h"

namespace compose {

constexpr double kFmRate = ym2608::kPc98ChipClockHz / 72.0;  // FM samples a second, 55466.67 Hz

double noteFrequency(int midiNote);  // equal temperament, a4 (69) = 440 Hz

struct FmPitch {
  int block;
  int fnumber;
};
// Block = the note's octave (c4 is block 4), so that F-numbers stay in 618..1165 where the
// chip's pitch steps are finest. Valid for notes c0 to b7.
FmPitch fmPitch(int midiNote);
bool fmNoteInRange(int midiNote);

// Tone period for `midiNote`; 0 when the note cannot be played (period outside 1..4095).
int ssgPeriod(int midiNote);

// Delta-N that plays a sample recorded at `sampleRate` with base pitch `baseFrequency` at the
// pitch of `midiNote`; 0 when outside 1..65535.
int adpcmDeltaN(int midiNote, double baseFrequency, int sampleRate);

}  // namespace compose
