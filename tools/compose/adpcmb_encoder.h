// Our ADPCM-B encoder: 16-bit PCM to the chip's 4-bit delta codes, two codes a byte, high
// nibble first. It runs the chip's own decoder alongside and picks, for every sample, the code
// that brings the decoded value nearest to it, so encoder and chip never drift apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace compose {

struct AdpcmBDecoder {
  int32_t value = 0;    // the decoded sample, -32768..32767
  int32_t step = 127;   // the step size, 127..24576
};

// Applies one 4-bit code (bit 3 sign, bits 2-0 magnitude) to the decoder.
void adpcmbDecodeCode(AdpcmBDecoder* decoder, int code);

// Encodes `count` samples, starting from a freshly reset decoder. An odd count is padded with
// one code that keeps the value where it is as nearly as possible.
std::vector<uint8_t> adpcmbEncode(const int16_t* samples, size_t count);

}  // namespace compose
