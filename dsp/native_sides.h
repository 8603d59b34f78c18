// A chip's native samples as the two sides of its device's output, each scaled by the chip's
// gain and saturated to 16 bits: a mono chip heard on the sides its board leaves on, a stereo
// one as it is. The gain carries both the chip's level (so that every FM chip's full-scale
// carrier comes out at the YM2608's) and the module's volume for the chip's section.
#pragma once
#include <cstdint>

namespace dsp {

// A gain as value x factor >> kGainShift.
constexpr int kGainShift = 29;

// The gain of a chip whose level is `levelQ15` / 32768 of the YM2608's scale, at a section
// volume whose scale is `volumeQ14` / 16384 (dsp::scaleLevelByAmount of 16384).
inline int64_t chipGain(int32_t levelQ15, int32_t volumeQ14) { return int64_t(levelQ15) * volumeQ14; }

void monoToSides(const int32_t* samples, int count, int64_t gain, bool mutedLeft, bool mutedRight,
                 int16_t* left, int16_t* right);
// `frames` holds left and right in turn.
void stereoToSides(const int32_t* frames, int count, int64_t gain, int16_t* left, int16_t* right);

}  // namespace dsp
