// The chips chip-native renders (see the header): the YM2608 (for the OPNA, OPN and PSG roles)
// as ym2608-native's .fm.wav (the digital sum: FM, ADPCM-B and rhythm, stereo), the OPN2 and the
// OPM as their native renders (stereo).
#include "tools/chip_native/native_chips.h"

#include "dsp/output_rate.h"
#include "dsp/saturate.h"
#include "ym2151/ym2151_chip.h"
#include "ym2608/ym2608_chip.h"
#include "ym2612/ym2612_chip.h"

namespace chip_native {

namespace {

template <class Chip>
void destroyChip(void* chip) {
  delete static_cast<Chip*>(chip);
}

// The YM2608's digital sum, without a rhythm kit, at the plan's clock.
void renderYm2608(void* context, int16_t* samples, int frames) {
  constexpr int kChunk = 1024;
  int32_t digital[2 * kChunk], ssg[kChunk];
  auto* chip = static_cast<ym2608::Ym2608Chip*>(context);
  for (int done = 0; done < frames;) {
    const int run = frames - done < kChunk ? frames - done : kChunk;
    chip->generateNative(digital, ssg, run);
    for (int i = 0; i < 2 * run; ++i) samples[2 * done + i] = dsp::saturate16(digital[i]);
    done += run;
  }
}

bool makeYm2608(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new ym2608::Ym2608Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false, nullptr);
  chip->setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  *made = {chip->device(), renderYm2608, destroyChip<ym2608::Ym2608Chip>, chip};
  return true;
}

template <class Chip>
void renderFmDevice(void* context, int16_t* samples, int frames) {
  static_cast<Chip*>(context)->generateNative(samples, frames);
}

template <class Chip>
bool makeFmDevice(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false, nullptr);
  *made = {chip->device(), renderFmDevice<Chip>, destroyChip<Chip>, chip};
  return true;
}

const NativeChipKind kKinds[] = {
    {song::DeviceRole::opna, "YM2608 (FM, ADPCM-B and rhythm)", 2, makeYm2608},
    {song::DeviceRole::opn, "YM2608 as an OPN", 2, makeYm2608},
    {song::DeviceRole::psg, "YM2608 as a PSG", 2, makeYm2608},
    {song::DeviceRole::opn2, "YM2612", 2, makeFmDevice<ym2612::Ym2612Chip>},
    {song::DeviceRole::opm, "YM2151", 2, makeFmDevice<ym2151::Ym2151Chip>},
};

}  // namespace

const NativeChipKind* nativeChipKind(song::DeviceRole role) {
  for (const NativeChipKind& kind : kKinds) {
    if (kind.role == role) return &kind;
  }
  return nullptr;
}

}  // namespace chip_native
