// The module's one SoundChip: a YM2608 with static lifetime, constructed silent at load and
// released at unload; its rhythm kit is read from the folder that chipInit names. A song with
// several devices has further chips made, each a copy of the SoundChip's set-up (output rate,
// resampling, volumes, rhythm kit) at its device's own clock.
#include "chip/sound_chip.h"

#include <new>

#include "chip/rhythm_files.h"
#include "ym2608/ym2608_chip.h"

namespace chip {

namespace {

// What every chip of the module is set up with: the SoundChip's settings.
struct ChipSettings {
  bool ready;  // chipInit has been called with a clock and a rate
  uint32_t outputRate;
  bool interpolate;
  int32_t fm, ssg, rhythmTotal, adpcm;
  int32_t rhythm[ym2608::kRhythmInstruments];
};

ym2608::Ym2608Chip soundChip;
ChipSettings settings{};
// The chips made and not yet released, so that a new chip at the same clock as one of them (or
// as the SoundChip) copies its resampler. Chips are made and released on one thread, the one
// that starts and stops songs.
constexpr int kMostMadeChips = 64;
ym2608::Ym2608Chip* madeChips[kMostMadeChips];

const ym2608::Ym2608Chip* modelFor(uint32_t clock) {
  if (soundChip.sharesRates(clock, settings.outputRate, settings.interpolate)) return &soundChip;
  for (ym2608::Ym2608Chip* chip : madeChips) {
    if (chip && chip->sharesRates(clock, settings.outputRate, settings.interpolate)) return chip;
  }
  return nullptr;
}

ym2608::Ym2608Chip** freeMadeSlot() {
  for (ym2608::Ym2608Chip*& slot : madeChips) {
    if (slot == nullptr) return &slot;
  }
  return nullptr;
}

ym2608::Ym2608Chip& chipOf(void* context) {
  return context ? *static_cast<ym2608::Ym2608Chip*>(context) : soundChip;
}

void resetChip(void* context) { chipOf(context).reset(); }
void writeChip(void* context, uint32_t address, uint32_t data) { chipOf(context).write(address, data); }
void mixChip(void* context, int32_t* buffer, int32_t frames) { chipOf(context).mix(buffer, frames); }

bool setUpChip(void* context, const song::SongChipSetup& setup) {
  ym2608::Ym2608Chip& chip = chipOf(context);
  chip.setSsgSides(setup.ssgMutedLeft, setup.ssgMutedRight);
  if (setup.clock == chip.clock()) return true;
  return chip.setClock(setup.clock);
}

void releaseChip(void* context) {
  for (ym2608::Ym2608Chip*& slot : madeChips) {
    if (slot == context) slot = nullptr;
  }
  delete static_cast<ym2608::Ym2608Chip*>(context);
}

song::SongChip portOf(ym2608::Ym2608Chip* chip);

bool makeChip(void*, const song::SongChipSetup& setup, song::SongChip* made) {
  ym2608::Ym2608Chip** slot = freeMadeSlot();
  if (!settings.ready || slot == nullptr) return false;
  ym2608::Ym2608Chip* chip = new (std::nothrow) ym2608::Ym2608Chip;
  if (chip == nullptr) return false;
  ym2608::RhythmKit kit{};
  ym2608::rhythmKitCopy(soundChip.kit(), &kit);  // without memory for it the rhythm stays silent
  if (!chip->init(setup.clock, settings.outputRate, settings.interpolate, &kit, modelFor(setup.clock))) {
    delete chip;
    return false;
  }
  *slot = chip;
  chip->setFmVolume(settings.fm);
  chip->setSsgVolume(settings.ssg);
  chip->setRhythmTotalVolume(settings.rhythmTotal);
  for (int32_t i = 0; i < ym2608::kRhythmInstruments; ++i)
    chip->setRhythmVolume(i, settings.rhythm[i]);
  chip->setAdpcmVolume(settings.adpcm);
  chip->setSsgSides(setup.ssgMutedLeft, setup.ssgMutedRight);
  *made = portOf(chip);
  return true;
}

// A null context stands for the SoundChip, which is never released.
song::SongChip portOf(ym2608::Ym2608Chip* chip) {
  return {resetChip, writeChip, mixChip, chip, setUpChip, makeChip, releaseChip};
}

}  // namespace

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
  if (instrument >= 0 && instrument < ym2608::kRhythmInstruments)
    settings.rhythm[instrument] = amount;
  soundChip.setRhythmVolume(instrument, amount);
}
void chipSetAdpcmVolume(int32_t amount) {
  settings.adpcm = amount;
  soundChip.setAdpcmVolume(amount);
}
void chipReset() { soundChip.reset(); }
void chipWrite(uint32_t address, uint32_t data) { soundChip.write(address, data); }
void chipMix(int32_t* buffer, int32_t frames) { soundChip.mix(buffer, frames); }

song::SongChip soundChipPort() { return portOf(nullptr); }

}  // namespace chip
