// The six rhythm instruments of our kit, synthesised: bass drum, snare drum, top cymbal,
// hi-hat, tom-tom and rim shot, as 16-bit mono sounds.
#pragma once
#include <cstdint>
#include <vector>

namespace rhythm_kit {

constexpr int kKitRate = 44100;

enum class Drum { BassDrum, SnareDrum, TopCymbal, HiHat, Tom, RimShot };
constexpr int kKitDrums = 6;

// The drum's file name in the module's folder, "2608_BD.WAV" and so on.
const char* drumFileName(Drum drum);
// The drum at kKitRate, peaking at its kit level and fading to silence at its end.
std::vector<int16_t> synthesiseDrum(Drum drum);

}  // namespace rhythm_kit
