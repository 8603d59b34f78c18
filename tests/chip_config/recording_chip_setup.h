// A chip set-up that logs each call it is handed, with its arguments, as text:
// "init(3993600, 44100, 1, /folder/)", "fm(10)", "ssg(0)", "rhythmTotal(0)", "rhythm(2, 20)",
// "adpcm(0)". The set-up tests hand it to configureChipFromFolder in place of the SoundChip's.
#pragma once
#include <string>
#include <vector>

#include "chip/configure_chip.h"

struct RecordingChipSetup {
  RecordingChipSetup();
  RecordingChipSetup(const RecordingChipSetup&) = delete;
  RecordingChipSetup& operator=(const RecordingChipSetup&) = delete;

  std::vector<std::string> calls;
  chip::ChipSetup setup;
};
