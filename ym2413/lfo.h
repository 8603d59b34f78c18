// The two LFOs, which run from power-on at fixed depths and cannot be reset by software: the
// tremolo, a triangle in dB from 0 to 52 envelope units (4.875 dB) over 13 440 samples, and the
// vibrato, eight steps of 1024 samples each moving the frequency word by up to half the
// F-number's top three bits either way.
#pragma once
#include <cstdint>

#include "ym2413/tables.h"

namespace ym2413 {

constexpr uint32_t kTremoloPeriod = 13440;
inline int32_t tremoloLevel(uint32_t counter) {
  return int32_t(counter < kTremoloPeriod / 2 ? counter : kTremoloPeriod + 63 - counter) >> 7;
}

constexpr uint32_t kVibratoStepSamples = 1024;
inline int32_t vibratoOffset(uint32_t counter) { return kVibratoSteps[(counter / kVibratoStepSamples) & 7]; }

}  // namespace ym2413
