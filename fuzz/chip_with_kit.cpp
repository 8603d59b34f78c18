// Set-up of the real chip for the fuzz targets that drive it.
#include "chip_with_kit.h"

#include <cstdlib>
#include <string>

#include "chip/sound_chip.h"
#include "scratch_file.h"
#include "wav_bytes.h"

using namespace chip;

void initialiseChipWithRhythmKit() {
  const std::string& folder = scratchFolder();
  if (!writeRhythmKit(folder)) std::abort();
  chipInit(3993600, 44100, true, folder.c_str());
}
