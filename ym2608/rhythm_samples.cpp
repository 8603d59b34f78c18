// The rhythm kit: its six instruments' samples, freed and copied together.
#include "ym2608/rhythm_samples.h"

#include <cstring>
#include <new>

namespace ym2608 {

// Releases a kit's samples together, or deep-copies them all-or-nothing: a failed allocation frees
// the copies already made through rhythmKitFree.
void rhythmKitFree(RhythmKit* kit) {
  for (dsp::MonoSamples& sample : kit->samples) dsp::monoSamplesFree(&sample);
  kit->loaded = false;
}

bool rhythmKitCopy(const RhythmKit& from, RhythmKit* to) {
  *to = RhythmKit{};
  if (!from.loaded) return false;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    const dsp::MonoSamples& sample = from.samples[i];
    // An empty sample still gets one element, so each copied entry owns a buffer.
    int16_t* data = new (std::nothrow) int16_t[sample.length ? sample.length : 1];
    if (data == nullptr) {
      rhythmKitFree(to);
      return false;
    }
    if (sample.length) std::memcpy(data, sample.data, sizeof(int16_t) * sample.length);
    to->samples[i] = {data, sample.length, sample.rate};
  }
  // Set last, so `to` never reads as loaded while partly filled.
  to->loaded = true;
  return true;
}

}  // namespace ym2608
