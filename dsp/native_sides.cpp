// A chip's native samples as its device's two sides (see the header).
#include "dsp/native_sides.h"

#include "dsp/saturate.h"

namespace dsp {

namespace {

// The product is taken in 64 bits and saturated only after the shift. Unity is 32768 * 16384 = 1
// << 29; at half that gain 1000 becomes 500, and -1 stays -1 because the shift rounds down.
inline int16_t scaled(int32_t sample, int64_t gain) { return saturate16((sample * gain) >> kGainShift); }

}  // namespace

void monoToSides(const int32_t* samples, int count, int64_t gain, bool mutedLeft, bool mutedRight,
                 int16_t* left, int16_t* right) {
  for (int i = 0; i < count; ++i) {
    const int16_t value = scaled(samples[i], gain);
    left[i] = mutedLeft ? 0 : value;
    right[i] = mutedRight ? 0 : value;
  }
}

// `count` is in frames, so 2 * count values are read.
void stereoToSides(const int32_t* frames, int count, int64_t gain, int16_t* left, int16_t* right) {
  for (int i = 0; i < count; ++i) {
    left[i] = scaled(frames[2 * i], gain);
    right[i] = scaled(frames[2 * i + 1], gain);
  }
}

}  // namespace dsp
