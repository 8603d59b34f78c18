// Rhythm block: six drum instruments played from the rhythm kit's samples (registers 0x10,
// 0x11 and 0x18-0x1D of the first bank).
#pragma once
#include <cstdint>

#include "dsp/sample_kernel.h"
#include "ym2608/rhythm_samples.h"

namespace ym2608 {

// The section's base attenuation in 0.75 dB steps below a sample's own full scale: 21 steps
// (-15.75 dB). With the module's instrument amount of 20 (-13 steps) a full-scale sample at
// total level 63 and instrument level 31 is attenuated by 8 steps, exactly one half, and so
// peaks at +-16384, level with ADPCM-B at full level (+-16320).
constexpr int32_t kRhythmBaseSteps = 21;

struct RhythmVoice {
  bool playing;
  uint64_t position;  // in the sample, 32.32 fixed point
  uint64_t played;    // native samples since the key-on
};

// At most this many of an instrument's native-rate values are kept (2.4 s at 55.5 kHz).
constexpr uint32_t kRhythmRenderedLimit = 1 << 17;

// An instrument's output at the native rate from a key-on on, before its level: every key-on
// walks the same positions (0, step, 2 step ...), so a value worked out once is read back by
// the key-ons after it. Kept as the voice first plays through it, and dropped when the speed
// changes; a voice that sounds across that change is the only one that could still be off the
// new grid, and it is already past the values kept since (none), so it neither reads nor keeps.
struct RhythmRendered {
  int16_t* values;  // room for `room` values in memory the block was given; null: none
  uint32_t room;
  uint32_t limit;   // room, or the first value that did not fit 16 bits: none kept from there
  uint32_t filled;  // values kept so far
};

struct Rhythm {
  const RhythmKit* kit;  // null or not loaded: the section is silent
  uint8_t registers[0x20];
  uint32_t clock, divider;  // native rate clock / divider; 0 until set
  RhythmVoice voices[kRhythmInstruments];
  uint64_t steps[kRhythmInstruments];  // sample positions per native sample, 32.32
  dsp::SampleKernel kernels[kRhythmInstruments];
  // The kernel each instrument plays through: instruments of one rate share the first's, so
  // that voices sounding together read one kernel.
  uint8_t kernelOf[kRhythmInstruments];
  RhythmRendered rendered[kRhythmInstruments];
  // Volumes in attenuation steps, kept across resets.
  int32_t sectionSteps;
  int32_t instrumentSteps[kRhythmInstruments];
};

void rhythmReset(Rhythm* rhythm);
// Attach the kit once it is loaded: the playback speeds and kernels are prepared from it here
// (and again whenever the native rate changes). The block then keeps no rendered values until
// it is given memory for them.
void rhythmAttachKit(Rhythm* rhythm, const RhythmKit* kit);
// Values the attached kit's instruments take at the current native rate, each up to
// kRhythmRenderedLimit: the room rhythmAttachRenderMemory can use.
uint32_t rhythmRenderRoom(const Rhythm* rhythm);
// Memory for `values` rendered values, owned by the caller and used until the next
// rhythmAttachKit (null: every value is worked out each time it is played). What it keeps
// changes no sample.
void rhythmAttachRenderMemory(Rhythm* rhythm, int16_t* memory, uint32_t values);
// The native sample rate the block is mixed at: clock / divider Hz.
void rhythmSetNativeRate(Rhythm* rhythm, uint32_t clock, uint32_t divider);
void rhythmWrite(Rhythm* rhythm, uint8_t reg, uint8_t data);
// Section and per-instrument volumes in half-decibel steps, louder when positive (amounts above
// 20 act as 20; silent from 128 steps of attenuation on).
void rhythmSetTotalVolume(Rhythm* rhythm, int32_t amount);
void rhythmSetInstrumentVolume(Rhythm* rhythm, int instrument, int32_t amount);
// Adds `count` native-rate stereo frames (left, right) of rhythm output to `stereo`.
void rhythmMix(Rhythm* rhythm, int32_t* stereo, int count);

}  // namespace ym2608
