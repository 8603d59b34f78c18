// The chips chip-native renders (see the header), each in the layout of its reference folder:
// - the YM2608 (for the OPNA, OPN and YM2149 PSG roles) as ym2608-native's .fm.wav: the digital
//   sum of FM, ADPCM-B and rhythm, stereo;
// - the AY-3-8910, on the YM2608's SSG as its own variant, as the SSG's raw unipolar mono at the
//   YM2608's native rate (the AY's folder holds figures, not renders; this is the signal its
//   SSG case tests measure);
// - the OPN2 and the OPM as their native renders, stereo;
// - the OPLL's melody and rhythm outputs, the OPL and OPL2's DAC word (mono), the OPL3's
//   outputs A and B, each in its reference's raw units;
// - the DCSG's unipolar mono sum at clock / 16, before the board (its folder holds figures).
// The values are saturated to 16 bits, as the reference files hold them.
#include "tools/chip_native/native_chips.h"

#include "dsp/output_rate.h"
#include "dsp/saturate.h"
#include "opl/opl_chip.h"
#include "sn76489/sn76489_chip.h"
#include "ym2151/ym2151_chip.h"
#include "ym2413/ym2413_chip.h"
#include "ym2608/ym2608_chip.h"
#include "ym2612/ym2612_chip.h"

namespace chip_native {

namespace {

constexpr int kChunk = 1024;

template <class Chip>
void destroyChip(void* chip) {
  delete static_cast<Chip*>(chip);
}

// The YM2608's digital sum (FM, ADPCM-B, rhythm) or its SSG, without a rhythm kit.
template <bool kSsg>
void renderYm2608(void* context, int channels, int16_t* samples, int frames) {
  int32_t digital[2 * kChunk], ssg[kChunk];
  auto* chip = static_cast<ym2608::Ym2608Chip*>(context);
  for (int done = 0; done < frames;) {
    const int run = frames - done < kChunk ? frames - done : kChunk;
    chip->generateNative(digital, ssg, run);
    const int32_t* made = kSsg ? ssg : digital;
    for (int i = 0; i < channels * run; ++i) samples[channels * done + i] = dsp::saturate16(made[i]);
    done += run;
  }
}

// The YM2608 at the plan's clock, its SSG as the plan's variant; the digital sum's rows keep the
// SSG's sides as the song wires them (they do not reach that sum), the SSG's row renders the
// chip's own mono SSG, before a board's panning.
template <bool kSsg>
bool makeYm2608(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new ym2608::Ym2608Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false, nullptr);
  if (!kSsg) chip->setSsgSides(plan.ssgMutedLeft, plan.ssgMutedRight);
  chip->setSsgVariant(plan.ssgVariant);
  *made = {chip->device(), renderYm2608<kSsg>, destroyChip<ym2608::Ym2608Chip>, chip};
  return true;
}

template <class Chip>
void renderFmDevice(void* context, int, int16_t* samples, int frames) {
  static_cast<Chip*>(context)->generateNative(samples, frames);
}

template <class Chip>
bool makeFmDevice(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false, nullptr);
  *made = {chip->device(), renderFmDevice<Chip>, destroyChip<Chip>, chip};
  return true;
}

// A chip whose generateNative gives its native frames as 32-bit values, saturated here.
template <class Chip>
void renderWideChip(void* context, int channels, int16_t* samples, int frames) {
  int32_t native[2 * kChunk];
  auto* chip = static_cast<Chip*>(context);
  for (int done = 0; done < frames;) {
    const int run = frames - done < kChunk ? frames - done : kChunk;
    chip->generateNative(native, run);
    for (int i = 0; i < channels * run; ++i) samples[channels * done + i] = dsp::saturate16(native[i]);
    done += run;
  }
}

bool makeYm2413(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new ym2413::Ym2413Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false);
  *made = {chip->device(), renderWideChip<ym2413::Ym2413Chip>, destroyChip<ym2413::Ym2413Chip>, chip};
  return true;
}

template <opl::Variant kVariant>
bool makeOpl(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new opl::OplChip;
  chip->init(kVariant, plan.clock, dsp::kOutputRateHz, false);
  *made = {chip->device(), renderWideChip<opl::OplChip>, destroyChip<opl::OplChip>, chip};
  return true;
}

bool makeSn76489(const song::DevicePlan& plan, NativeChip* made) {
  auto* chip = new sn76489::Sn76489Chip;
  chip->init(plan.clock, dsp::kOutputRateHz, false, sn76489::Variant(plan.variant));
  *made = {chip->device(), renderWideChip<sn76489::Sn76489Chip>, destroyChip<sn76489::Sn76489Chip>, chip};
  return true;
}

using song::DeviceRole;
constexpr ssg::Variant kYm2149 = ssg::Variant::kYm2149;
const NativeChipKind kKinds[] = {
    {DeviceRole::opna, kYm2149, "YM2608 (FM, ADPCM-B and rhythm)", 2, makeYm2608<false>},
    {DeviceRole::opn, kYm2149, "YM2608 as an OPN", 2, makeYm2608<false>},
    {DeviceRole::psg, kYm2149, "YM2608 as a PSG", 2, makeYm2608<false>},
    {DeviceRole::psg, ssg::Variant::kAy38910, "AY-3-8910 on the YM2608's SSG", 1, makeYm2608<true>},
    {DeviceRole::opn2, kYm2149, "YM2612", 2, makeFmDevice<ym2612::Ym2612Chip>},
    {DeviceRole::opm, kYm2149, "YM2151", 2, makeFmDevice<ym2151::Ym2151Chip>},
    {DeviceRole::opll, kYm2149, "YM2413 (melody, rhythm)", ym2413::kOutputsPerFrame, makeYm2413},
    {DeviceRole::opl, kYm2149, "YM3526", opl::outputsPerFrame(opl::Variant::Opl), makeOpl<opl::Variant::Opl>},
    {DeviceRole::opl2, kYm2149, "YM3812", opl::outputsPerFrame(opl::Variant::Opl2), makeOpl<opl::Variant::Opl2>},
    {DeviceRole::opl3, kYm2149, "YMF262 (outputs A, B)", opl::outputsPerFrame(opl::Variant::Opl3),
     makeOpl<opl::Variant::Opl3>},
    {DeviceRole::dcsg, kYm2149, "SN76489", 1, makeSn76489},
};

}  // namespace

const NativeChipKind* nativeChipKind(const song::DevicePlan& plan) {
  for (const NativeChipKind& kind : kKinds) {
    if (kind.role == plan.role && kind.ssgVariant == plan.ssgVariant) return &kind;
  }
  return nullptr;
}

}  // namespace chip_native
