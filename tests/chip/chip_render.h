// Test helpers for driving the SoundChip: rendering frames, and replaying an S98 file into it at
// 441 frames a tick as the sequencer does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chip/sound_chip.h"
#include "tests/support/sound_chip_calls.h"

// `frames` stereo frames of chip output, mixed into a zeroed buffer.
inline std::vector<int32_t> mixFrames(int32_t frames) {
  std::vector<int32_t> buffer(2 * static_cast<size_t>(frames), 0);
  chipMix(buffer.data(), frames);
  return buffer;
}

// Every write and wait of an S98 file up to its first end byte, through chipWrite and chipMix at
// 44100 Hz. The stereo output, or an empty vector when the file cannot be loaded.
std::vector<int32_t> replayS98IntoChip(const std::string& path);

inline std::vector<int32_t> leftOf(const std::vector<int32_t>& stereo) {
  std::vector<int32_t> left(stereo.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  return left;
}
