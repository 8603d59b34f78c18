// The rhythm kit: the six instruments' samples, each read from a RIFF WAVE file (dsp/wav_samples.h).
#pragma once
#include <cstdint>

#include "dsp/wav_samples.h"

namespace ym2608 {

constexpr int kRhythmInstruments = 6;
// A sample file's data chunk of this many bytes or more is refused (a sample holds fewer than
// 1048576 values).
constexpr uint32_t kRhythmDataLimitBytes = 2097152;

struct RhythmKit {
  dsp::MonoSamples samples[kRhythmInstruments];
  bool loaded;      // all six present; otherwise no sample is held
};

void rhythmKitFree(RhythmKit* kit);
// A copy of a loaded kit in newly allocated samples into `to` (empty before); false, with `to`
// empty, when `from` holds none or memory cannot be had.
bool rhythmKitCopy(const RhythmKit& from, RhythmKit* to);

}  // namespace ym2608
