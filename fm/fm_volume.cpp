// The FM volume's scale (see the header).
#include "fm/fm_volume.h"

#include <climits>

#include "dsp/level_scale.h"

namespace fm {

namespace {

constexpr int32_t kLoudest = 20;
constexpr int32_t kMuted = -192;

}  // namespace

int32_t fmVolumeScale(int32_t amount) {
  if (amount > kLoudest) amount = kLoudest;
  return amount <= kMuted ? 0 : dsp::scaleLevelByAmount(kUnityFmScale, amount, INT32_MAX);
}

}  // namespace fm
