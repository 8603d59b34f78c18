// The phase generator: the increment an operator's accumulator gains each sample, from the
// F-number, block and multiple of its channel, with the vibrato's offset to the frequency word.
#pragma once
#include <cstdint>

namespace opl {

// Twice the frequency multiple for each MUL value (MUL 0 is one half; 11, 13 and 14 repeat their
// neighbours).
inline constexpr uint8_t kDoubledMultiple[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// The increment for a 10-bit F-number, a block and a doubled multiple; `vibrato` is the LFO's
// step, scaled by the F-number's top three bits and added to the 12-bit frequency word.
inline uint32_t phaseStep(uint32_t fnumber, uint32_t block, uint32_t doubledMultiple, int32_t vibrato) {
  const int32_t offset = (vibrato * static_cast<int32_t>((fnumber >> 7) & 7)) >> 1;
  const uint32_t word = static_cast<uint32_t>(static_cast<int32_t>(fnumber * 4) + offset) & 0xFFF;
  return (((word << block) >> 2) * doubledMultiple) >> 1;
}

// The 10-bit waveform index of an accumulator.
inline uint32_t phaseIndex(uint32_t accumulator) { return (accumulator >> 10) & 1023; }

}  // namespace opl
