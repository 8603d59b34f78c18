// The maker of the module's devices for songs (soundChipMaker): a song's first device of the OPN
// family plays on the SoundChip, set up for it; every further device plays on a chip made for it
// with the SoundChip's settings, freed when the song gives it back. A chip made at the clock of
// one that exists copies that one's output filter rather than designing it again.
//
// Module-wide state of this folder, touched by the play thread alone (songs start and stop on
// it): whether a song holds the SoundChip, and the chips made and not yet given back.
#include <new>
#include <type_traits>

#include "chip/module_chips.h"
#include "chip/sound_chip.h"
#include "opl/opl_chip.h"
#include "sn76489/sn76489_chip.h"
#include "ym2151/ym2151_chip.h"
#include "ym2413/ym2413_chip.h"
#include "ym2608/pc98_clock.h"
#include "ym2612/ym2612_chip.h"

namespace chip {

namespace {

bool soundChipTaken = false;
constexpr int kMostMadeDevices = 64;
dsp::SoundDevice* madeDevices[kMostMadeDevices];

dsp::SoundDevice** freeMadeSlot() {
  for (dsp::SoundDevice*& slot : madeDevices) {
    if (slot == nullptr) return &slot;
  }
  return nullptr;
}

// The chip behind a device: an FM device's self is its fm::FmDevice, which the chip derives from.
template <class Chip>
Chip* chipBehind(dsp::SoundDevice* device) {
  if constexpr (std::is_base_of_v<fm::FmDevice, Chip>)
    return static_cast<Chip*>(static_cast<fm::FmDevice*>(device->self));
  else
    return static_cast<Chip*>(device->self);
}

// A made chip of `kind` that a new one at this clock can copy its filter from, or null.
template <class Chip>
const Chip* madeModel(dsp::ChipKind kind, uint32_t clock) {
  const ChipSettings& settings = chipSettings();
  for (dsp::SoundDevice* device : madeDevices) {
    if (device == nullptr || device->kind != kind) continue;
    const Chip* chip = chipBehind<Chip>(device);
    if (chip->sharesRates(clock, settings.outputRate, settings.interpolate)) return chip;
  }
  return nullptr;
}

// Keeps a new chip among the made ones, or frees it when there is no room or it cannot play.
template <class Chip>
dsp::SoundDevice* keepMade(Chip* chip, bool plays, dsp::SoundDevice** slot) {
  if (!plays) {
    delete chip;
    return nullptr;
  }
  *slot = chip->device();
  return *slot;
}

// Sets the YM2608 up as `plan` asks: its SSG's wiring and variant, and its clock where that
// differs (which allocates a new resampler). False when the clock cannot be taken.
bool setUpYm2608(ym2608::Ym2608Chip& chip, const song::DevicePlan& plan) {
  chip.setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  chip.setSsgVariant(plan.ssgVariant);
  if (plan.clock == chip.clock()) return true;
  return chip.setClock(plan.clock);
}

dsp::SoundDevice* makeYm2608(const song::DevicePlan& plan, dsp::SoundDevice** slot) {
  const ChipSettings& settings = chipSettings();
  ym2608::Ym2608Chip& soundChip = theSoundChip();
  ym2608::Ym2608Chip* chip = new (std::nothrow) ym2608::Ym2608Chip;
  if (chip == nullptr) return nullptr;
  const ym2608::Ym2608Chip* model = soundChip.sharesRates(plan.clock, settings.outputRate, settings.interpolate)
                                        ? &soundChip
                                        : madeModel<ym2608::Ym2608Chip>(dsp::ChipKind::ym2608, plan.clock);
  ym2608::RhythmKit kit{};
  ym2608::rhythmKitCopy(soundChip.kit(), &kit);  // without memory for it the rhythm stays silent
  const bool plays = chip->init(plan.clock, settings.outputRate, settings.interpolate, &kit, model);
  chip->setFmVolume(settings.fm);
  chip->setSsgVolume(settings.ssg);
  chip->setRhythmTotalVolume(settings.rhythmTotal);
  for (int32_t i = 0; i < ym2608::kRhythmInstruments; ++i) chip->setRhythmVolume(i, settings.rhythm[i]);
  chip->setAdpcmVolume(settings.adpcm);
  chip->setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  chip->setSsgVariant(plan.ssgVariant);
  return keepMade(chip, plays, slot);
}

dsp::SoundDevice* makeSn76489(const song::DevicePlan& plan, dsp::SoundDevice** slot) {
  const ChipSettings& settings = chipSettings();
  sn76489::Sn76489Chip* chip = new (std::nothrow) sn76489::Sn76489Chip;
  if (chip == nullptr) return nullptr;
  const bool plays = chip->init(plan.clock, settings.outputRate, settings.interpolate,
                                sn76489::Variant(plan.variant),
                                madeModel<sn76489::Sn76489Chip>(dsp::ChipKind::sn76489, plan.clock));
  chip->setVolume(settings.ssg);
  chip->setSides(plan.mutedLeft, plan.mutedRight);
  return keepMade(chip, plays, slot);
}

dsp::SoundDevice* makeYm2413(const song::DevicePlan& plan, dsp::SoundDevice** slot) {
  const ChipSettings& settings = chipSettings();
  ym2413::Ym2413Chip* chip = new (std::nothrow) ym2413::Ym2413Chip;
  if (chip == nullptr) return nullptr;
  const bool plays = chip->init(plan.clock, settings.outputRate, settings.interpolate,
                                madeModel<ym2413::Ym2413Chip>(dsp::ChipKind::ym2413, plan.clock));
  chip->setFmVolume(settings.fm);
  chip->setSides(plan.mutedLeft, plan.mutedRight);
  return keepMade(chip, plays, slot);
}

// A made OPL-family chip of `variant` that a new one at this clock can copy its filter from.
const opl::OplChip* oplModel(opl::Variant variant, uint32_t clock) {
  const ChipSettings& settings = chipSettings();
  for (dsp::SoundDevice* device : madeDevices) {
    if (device == nullptr) continue;
    if (device->kind != dsp::ChipKind::ym3526 && device->kind != dsp::ChipKind::ym3812 &&
        device->kind != dsp::ChipKind::ymf262)
      continue;
    const opl::OplChip* chip = static_cast<const opl::OplChip*>(device->self);
    if (chip->sharesRates(variant, clock, settings.outputRate, settings.interpolate)) return chip;
  }
  return nullptr;
}

dsp::SoundDevice* makeOpl(opl::Variant variant, const song::DevicePlan& plan, dsp::SoundDevice** slot) {
  const ChipSettings& settings = chipSettings();
  opl::OplChip* chip = new (std::nothrow) opl::OplChip;
  if (chip == nullptr) return nullptr;
  const bool plays = chip->init(variant, plan.clock, settings.outputRate, settings.interpolate,
                                oplModel(variant, plan.clock));
  chip->setFmVolume(settings.fm);
  chip->setSides(plan.mutedLeft, plan.mutedRight);
  return keepMade(chip, plays, slot);
}

// An FM chip that is its engine alone (OPN2, OPM), at the module's FM volume.
template <class Chip>
dsp::SoundDevice* makeFmChip(dsp::ChipKind kind, const song::DevicePlan& plan, dsp::SoundDevice** slot) {
  const ChipSettings& settings = chipSettings();
  Chip* chip = new (std::nothrow) Chip;
  if (chip == nullptr) return nullptr;
  const bool plays = chip->init(plan.clock, settings.outputRate, settings.interpolate, madeModel<Chip>(kind, plan.clock));
  chip->setVolume(settings.fm);
  return keepMade(chip, plays, slot);
}

dsp::SoundDevice* acquireDevice(song::DeviceMaker*, const song::DevicePlan& plan) {
  const bool opnFamily = plan.role == song::DeviceRole::opna || plan.role == song::DeviceRole::opn ||
                         plan.role == song::DeviceRole::psg;
  if (opnFamily && !soundChipTaken) {
    soundChipTaken = true;
    // A clock the chip cannot take leaves it at the one it has, as the song's first device.
    setUpYm2608(theSoundChip(), plan);
    return theSoundChip().device();
  }
  dsp::SoundDevice** slot = freeMadeSlot();
  if (!chipSettings().ready || slot == nullptr) return nullptr;
  switch (plan.role) {
    case song::DeviceRole::opna:
    case song::DeviceRole::opn:
    case song::DeviceRole::psg:
      return makeYm2608(plan, slot);
    case song::DeviceRole::dcsg:
      return makeSn76489(plan, slot);
    case song::DeviceRole::opll:
      return makeYm2413(plan, slot);
    case song::DeviceRole::opl:
      return makeOpl(opl::Variant::Opl, plan, slot);
    case song::DeviceRole::opl2:
      return makeOpl(opl::Variant::Opl2, plan, slot);
    case song::DeviceRole::opl3:
      return makeOpl(opl::Variant::Opl3, plan, slot);
    case song::DeviceRole::opn2:
      return makeFmChip<ym2612::Ym2612Chip>(dsp::ChipKind::ym2612, plan, slot);
    case song::DeviceRole::opm:
      return makeFmChip<ym2151::Ym2151Chip>(dsp::ChipKind::ym2151, plan, slot);
    case song::DeviceRole::skipped:
      break;
  }
  return nullptr;
}

void releaseDevice(song::DeviceMaker*, dsp::SoundDevice* device) {
  ym2608::Ym2608Chip& soundChip = theSoundChip();
  if (device == soundChip.device()) {
    // Back to a PC-98 OPNA with its mono YM2149-type SSG, as a version 0 song plays it.
    soundChipTaken = false;
    soundChip.setSsgSides(0, 0);
    soundChip.setSsgVariant(ssg::Variant::kYm2149);
    soundChip.setClock(ym2608::kPc98ChipClockHz);
    return;
  }
  for (dsp::SoundDevice*& slot : madeDevices) {
    if (slot == device) slot = nullptr;
  }
  switch (device->kind) {
    case dsp::ChipKind::ym2608:
      delete static_cast<ym2608::Ym2608Chip*>(device->self);
      break;
    case dsp::ChipKind::sn76489:
      delete static_cast<sn76489::Sn76489Chip*>(device->self);
      break;
    case dsp::ChipKind::ym2413:
      delete static_cast<ym2413::Ym2413Chip*>(device->self);
      break;
    case dsp::ChipKind::ym3526:
    case dsp::ChipKind::ym3812:
    case dsp::ChipKind::ymf262:
      delete static_cast<opl::OplChip*>(device->self);
      break;
    case dsp::ChipKind::ym2612:
      delete chipBehind<ym2612::Ym2612Chip>(device);
      break;
    case dsp::ChipKind::ym2151:
      delete chipBehind<ym2151::Ym2151Chip>(device);
      break;
  }
}

song::DeviceMaker maker = {acquireDevice, releaseDevice, nullptr};

}  // namespace

song::DeviceMaker* soundChipMaker() { return &maker; }

}  // namespace chip
