// The module's one SoundChip: a YM2608 with static lifetime, constructed silent at load and
// released at unload; its rhythm kit is read from the folder that chipInit names. A song with
// several devices has further chips made, each a copy of the SoundChip's set-up (output rate,
// resampling, volumes, rhythm kit) at its device's own clock.
//
// Module-wide state of this folder, touched by the play thread alone once Init has set the chip
// up: the SoundChip, whether a song holds it, the chips made for songs, and the settings they
// copy.
#include "chip/sound_chip.h"

#include <new>

#include "chip/rhythm_files.h"
#include "ym2608/pc98_clock.h"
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

// Whether a song has the SoundChip as one of its devices now.
bool soundChipTaken = false;

ym2608::Ym2608Chip& chipOf(dsp::SoundDevice* device) { return *static_cast<ym2608::Ym2608Chip*>(device->self); }

// Sets `chip` up as `plan` asks: its SSG wiring, and its clock where that differs (which
// allocates a new resampler). False when the clock cannot be taken.
bool setUpChip(ym2608::Ym2608Chip& chip, const song::DevicePlan& plan) {
  chip.setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  if (plan.clock == chip.clock()) return true;
  return chip.setClock(plan.clock);
}

// A new chip with the SoundChip's set-up at the plan's clock, or null.
ym2608::Ym2608Chip* makeChip(const song::DevicePlan& plan) {
  ym2608::Ym2608Chip** slot = freeMadeSlot();
  if (!settings.ready || slot == nullptr) return nullptr;
  ym2608::Ym2608Chip* chip = new (std::nothrow) ym2608::Ym2608Chip;
  if (chip == nullptr) return nullptr;
  ym2608::RhythmKit kit{};
  ym2608::rhythmKitCopy(soundChip.kit(), &kit);  // without memory for it the rhythm stays silent
  if (!chip->init(plan.clock, settings.outputRate, settings.interpolate, &kit, modelFor(plan.clock))) {
    delete chip;
    return nullptr;
  }
  *slot = chip;
  chip->setFmVolume(settings.fm);
  chip->setSsgVolume(settings.ssg);
  chip->setRhythmTotalVolume(settings.rhythmTotal);
  for (int32_t i = 0; i < ym2608::kRhythmInstruments; ++i) chip->setRhythmVolume(i, settings.rhythm[i]);
  chip->setAdpcmVolume(settings.adpcm);
  chip->setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  return chip;
}

dsp::SoundDevice* acquireDevice(song::DeviceMaker*, const song::DevicePlan& plan) {
  if (!soundChipTaken) {
    soundChipTaken = true;
    // A clock the chip cannot take leaves it at the one it has, as the song's first device.
    setUpChip(soundChip, plan);
    return soundChip.device();
  }
  ym2608::Ym2608Chip* chip = makeChip(plan);
  return chip ? chip->device() : nullptr;
}

void releaseDevice(song::DeviceMaker*, dsp::SoundDevice* device) {
  ym2608::Ym2608Chip* chip = &chipOf(device);
  if (chip == &soundChip) {
    // Back to a PC-98 OPNA with its mono SSG, as a version 0 song plays it.
    soundChipTaken = false;
    soundChip.setSsgSides(0, 0);
    soundChip.setClock(ym2608::kPc98ChipClockHz);
    return;
  }
  for (ym2608::Ym2608Chip*& slot : madeChips) {
    if (slot == chip) slot = nullptr;
  }
  delete chip;
}

song::DeviceMaker maker = {acquireDevice, releaseDevice, nullptr};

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
song::DeviceMaker* soundChipMaker() { return &maker; }

dsp::SoundDevice* soundChipDevice() { return soundChip.device(); }

}  // namespace chip
