// The score the composer reads: instruments (FM patches, SSG voices, the rhythm kit's levels,
// the ADPCM-B sample) and the song itself as named sections of per-channel step lines, put in
// order by the arrangement.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace compose {

constexpr int kFmChannels = 6;
constexpr int kSsgChannels = 3;
constexpr int kDrums = 6;

// One FM operator's register fields, in the chip's own ranges.
struct FmOperator {
  int ar = 31, dr = 0, sr = 0, rr = 15, sl = 0, tl = 127, ks = 0, mul = 1, dt = 0;
  int am = 0, ssgeg = 0;
};

struct FmPatch {
  int alg = 0, fb = 0, ams = 0, pms = 0;
  std::array<FmOperator, 4> ops;  // op1..op4
};

enum class Pan { Center, Left, Right };

struct FmChannelSetup {
  std::string patch;  // empty: the channel stays silent
  int vol = 0;        // attenuation added to the carriers' TL, 0.75 dB steps
  Pan pan = Pan::Center;
};

enum class SsgMode { Off, Tone, Noise, Both };

struct SsgVoice {
  SsgMode mode = SsgMode::Off;
  int level = 15;     // fixed level at key-on, 0-15
  int decay = 0;      // ticks per level step down while a note sounds; 0: held level
  int noise = 0;      // noise period, 0-31, for the noise and both modes
  int envShape = -1;  // hardware envelope shape 0-15; -1: fixed level
  int envPeriod = 0;  // hardware envelope period, 16 bits
};

struct DrumSetup {
  int level = 0;  // instrument level 0-31
  Pan pan = Pan::Center;
};

struct RhythmSetup {
  int total = 0;  // total level 0-63
  std::array<DrumSetup, kDrums> drums;  // BD SD TOP HH TOM RIM
};

// A plucked-string sample, synthesised by the composer and played by ADPCM-B.
struct SampleDef {
  int rate = 16000;   // samples a second
  int note = 60;      // MIDI note the sample sounds at when played at `rate`
  int lengthMs = 1000;
  int bright = 4;     // 0 (dull) to 8 (bright): smoothing passes over the initial noise, inverted
};

struct AdpcmSetup {
  std::string sample;  // empty: ADPCM-B unused
  int level = 255;     // output level 0-255
  Pan pan = Pan::Center;
};

// One step of a channel line.
struct Step {
  enum Kind { Rest, Hold, Note, Hit } kind = Rest;
  int note = 0;         // MIDI note number, for Note
  uint8_t drums = 0;    // rhythm key-on bits, for Hit on the rhythm line
  std::string patch;    // FM patch switched to at this step ("" for none)
};

// Channel ids in a section: fm1-fm6, ssg1-ssg3, rhythm, adpcm.
enum ChannelId { kFm1 = 0, kSsg1 = kFm1 + kFmChannels, kRhythm = kSsg1 + kSsgChannels, kAdpcm,
                 kChannelCount };

struct Section {
  std::string name;
  int length = 0;  // steps
  std::array<std::vector<Step>, kChannelCount> lines;
};

struct Score {
  std::string title;
  int tempo = 125;          // beats a minute: 12 ticks a sixteenth
  int stepsPerBeat = 4;
  int stepsPerBar = 16;
  int lfoRate = -1;         // -1: LFO off
  std::map<std::string, FmPatch> patches;
  std::array<FmChannelSetup, kFmChannels> fm;
  std::array<SsgVoice, kSsgChannels> ssg;
  RhythmSetup rhythm;
  std::map<std::string, SampleDef> samples;
  AdpcmSetup adpcm;
  std::vector<Section> sections;
  std::vector<int> arrangement;  // indices into sections
  int loopEntry = -1;            // index into arrangement where the loop begins; -1: no loop
};

}  // namespace compose
