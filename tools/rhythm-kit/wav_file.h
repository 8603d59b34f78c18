// 16-bit mono PCM WAV files: a RIFF WAVE image with the format chunk first, then the data.
#pragma once
#include <cstdint>
#include <vector>

namespace rhythm_kit {

std::vector<uint8_t> monoWavImage(const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace rhythm_kit
