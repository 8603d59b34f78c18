// The module's one SoundChip: a YM2608 with static lifetime, constructed silent at load and
// released at unload; its rhythm kit is read from the folder that chipInit names; and the
// settings it is given, which the chips made for songs copy (device_maker.cpp).
#include "chip/sound_chip.h"

#include "chip/module_chips.h"
#include "chip/rhythm_files.h"

namespace chip {

namespace {

ym2608::Ym2608Chip soundChip;
ChipSettings settings{};

}  // namespace

ym2608::Ym2608Chip& theSoundChip() { return soundChip; }
const ChipSettings& chipSettings() { return settings; }

bool chipInit(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
  ym2608::RhythmKit kit{};
  if (rhythmFolder && clock != 0 && outputRate != 0) rhythmKitLoad(&kit, rhythmFolder);
  settings = ChipSettings{};
  settings.ready = clock != 0 && outputRate != 0;
  settings.outputRate = outputRate;
  settings.interpolate = interpolate;
  return soundChip.init(clock, outputRate, interpolate, &kit);
}
void chipSetFmVolume(int32_t amount) {
  settings.fm = amount;
  soundChip.setFmVolume(amount);
}
void chipSetSsgVolume(int32_t amount) {
  settings.ssg = amount;
  soundChip.setSsgVolume(amount);
}
void chipSetRhythmTotalVolume(int32_t amount) {
  settings.rhythmTotal = amount;
  soundChip.setRhythmTotalVolume(amount);
}
void chipSetRhythmVolume(int32_t instrument, int32_t amount) {
  if (instrument >= 0 && instrument < ym2608::kRhythmInstruments) settings.rhythm[instrument] = amount;
  soundChip.setRhythmVolume(instrument, amount);
}
void chipSetAdpcmVolume(int32_t amount) {
  settings.adpcm = amount;
  soundChip.setAdpcmVolume(amount);
}

dsp::SoundDevice* soundChipDevice() { return soundChip.device(); }

}  // namespace chip
