// 16-bit mono PCM WAV files: a RIFF WAVE image with the format chunk first, then the data.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> monoWavImage(const std::vector<int16_t>& samples, uint32_t rate);
