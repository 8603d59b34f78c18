// The module's one SoundChip: a YM2608 with static lifetime, constructed silent at load and
// released at unload; its rhythm kit is read from the folder that chipInit names.
#include "chip/sound_chip.h"

#include "chip/rhythm_files.h"
#include "ym2608/ym2608_chip.h"

namespace {

Ym2608Chip soundChip;

void resetSoundChip(void*) { soundChip.reset(); }
void writeSoundChip(void*, uint32_t address, uint32_t data) { soundChip.write(address, data); }
void mixSoundChip(void*, int32_t* buffer, int32_t frames) { soundChip.mix(buffer, frames); }

}  // namespace

bool chipInit(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
  RhythmKit kit{};
  if (rhythmFolder && clock != 0 && outputRate != 0) rhythmKitLoad(&kit, rhythmFolder);
  return soundChip.init(clock, outputRate, interpolate, &kit);
}
void chipSetFmVolume(int32_t amount) { soundChip.setFmVolume(amount); }
void chipSetSsgVolume(int32_t amount) { soundChip.setSsgVolume(amount); }
void chipSetRhythmTotalVolume(int32_t amount) { soundChip.setRhythmTotalVolume(amount); }
void chipSetRhythmVolume(int32_t instrument, int32_t amount) { soundChip.setRhythmVolume(instrument, amount); }
void chipSetAdpcmVolume(int32_t amount) { soundChip.setAdpcmVolume(amount); }
void chipReset() { soundChip.reset(); }
void chipWrite(uint32_t address, uint32_t data) { soundChip.write(address, data); }
void chipMix(int32_t* buffer, int32_t frames) { soundChip.mix(buffer, frames); }

SongChip soundChipPort() { return {resetSoundChip, writeSoundChip, mixSoundChip, nullptr}; }
