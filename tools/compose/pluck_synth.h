// The demo's ADPCM-B instrument: a plucked string made by the Karplus-Strong method (a burst
// of noise circulating through a damped averaging delay line), in integer arithmetic only so
// that every build composes the same bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "score.h"

namespace compose {

struct PluckSample {
  std::vector<int16_t> pcm;
  double baseFrequency;  // the pitch it sounds at when played at the definition's rate
};

PluckSample synthesisePluck(const SampleDef& definition);

}  // namespace compose
