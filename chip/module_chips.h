// What the module's chips share inside this folder: the SoundChip, and the settings that every
// chip made for a song copies (the output rate and resampling, the section volumes). Touched by
// the host's thread while Init sets the chip up, and by the play thread alone afterwards.
#pragma once
#include <cstdint>

#include "ym2608/ym2608_chip.h"

namespace chip {

struct ChipSettings {
  bool ready;  // chipInit has been called with a clock and a rate
  uint32_t outputRate;
  bool interpolate;
  int32_t fm, ssg, rhythmTotal, adpcm;
  int32_t rhythm[ym2608::kRhythmInstruments];
};

ym2608::Ym2608Chip& theSoundChip();
const ChipSettings& chipSettings();

}  // namespace chip
