// The chip core: write routing, the prescaler, the native sample loop and the digital sum.
#include "ym2608/ym2608.h"

#include <cstring>

#include "ym2608/registers.h"
#include "dsp/saturate.h"
#include "dsp/level_scale.h"

namespace ym2608 {

namespace {

// SSG counter ticks per four FM samples: 2.25 a sample in the 1/6 and 1/3 modes, 3 in 1/2 mode.
constexpr uint32_t kSsgTicksThirdOrSixth = 9;
constexpr uint32_t kSsgTicksHalf = 12;

void applyDivider(Ym2608* chip, uint32_t divider) {
  chip->divider = divider;
  ssg::ssgSetTicksPerFourSamples(&chip->ssg, divider == 24 ? kSsgTicksHalf : kSsgTicksThirdOrSixth);
  rhythmSetNativeRate(&chip->rhythm, chip->clock, divider);
}

// The prescaler is selected by writing the address; the data byte does not matter. 0x2E gives
// 1/3 only from the reset mode 1/6; 0x2D returns to 1/6, 0x2F selects 1/2.
void selectPrescaler(Ym2608* chip, uint32_t reg) {
  if (reg == kPrescalerSixthRegister) applyDivider(chip, 72);
  if (reg == kPrescalerThirdRegister && chip->divider == 72) applyDivider(chip, 36);
  if (reg == kPrescalerHalfRegister) applyDivider(chip, 24);
}

}  // namespace

void ym2608PowerOn(Ym2608* chip, uint32_t clock) {
  std::memset(chip, 0, sizeof *chip);
  chip->clock = clock;
  ym2608SetFmVolume(chip, 0);
  ssg::ssgSetVolume(&chip->ssg, 0);
  adpcmbSetVolume(&chip->adpcmb, 0);
  rhythmSetTotalVolume(&chip->rhythm, 0);
  for (int i = 0; i < kRhythmInstruments; ++i) rhythmSetInstrumentVolume(&chip->rhythm, i, 0);
  ym2608Reset(chip);
}

void ym2608Reset(Ym2608* chip) {
  fm::fmReset(&chip->fm);
  ssg::ssgReset(&chip->ssg);
  rhythmReset(&chip->rhythm);
  adpcmbReset(&chip->adpcmb);
  applyDivider(chip, kDefaultDivider);
  // Channels 4-6 are silent until bit 7 of 0x29 is set.
  fm::fmWrite(&chip->fm, fm::kSixChannelRegister, fm::kSixChannelResetValue);
}

void ym2608Write(Ym2608* chip, uint32_t address, uint8_t data) {
  if (address > kLastRegister) return;  // beyond the two banks: no register
  if (fm::inSecondBank(address)) {
    if (isAdpcmbRegister(address))
      adpcmbWrite(&chip->adpcmb, static_cast<uint8_t>(fm::bankRegister(address)), data);
    else if (fm::bankRegister(address) >= fm::kFirstOperatorRegister)
      fm::fmWrite(&chip->fm, address, data);
    return;
  }
  if (isSsgRegister(address)) {
    ssg::ssgWrite(&chip->ssg, static_cast<uint8_t>(address), data);
  } else if (isRhythmRegister(address)) {
    rhythmWrite(&chip->rhythm, static_cast<uint8_t>(address), data);
  } else if (isPrescalerRegister(address)) {
    selectPrescaler(chip, address);
  } else if (address >= fm::kFmFirstModeRegister) {
    fm::fmWrite(&chip->fm, address, data);
  }
}

void ym2608SetFmVolume(Ym2608* chip, int32_t amount) {
  if (amount > 20) amount = 20;
  chip->fmScale = amount <= -192 ? 0 : dsp::scaleLevelByAmount(kUnityFmScale, amount, INT32_MAX);
}

void ym2608Generate(Ym2608* chip, int32_t* digital, int32_t* ssg, int count, int32_t* ssgRight) {
  if (count <= 0) return;
  fm::fmGenerate(&chip->fm, digital, count);
  if (chip->fmScale != kUnityFmScale) {
    for (int i = 0; i < 2 * count; ++i)
      digital[i] = static_cast<int32_t>((static_cast<int64_t>(digital[i]) * chip->fmScale) >> 14);
  }
  adpcmbMix(&chip->adpcmb, digital, count);
  rhythmMix(&chip->rhythm, digital, count);
  for (int i = 0; i < 2 * count; ++i) digital[i] = dsp::saturate16(digital[i]);
  if (ssgRight && ssg::ssgHasSides(chip->ssg))
    ssg::ssgGenerateSides(&chip->ssg, ssg, ssgRight, count);
  else
    ssg::ssgGenerate(&chip->ssg, ssg, count);
}

}  // namespace ym2608
