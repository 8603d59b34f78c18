// The chip's core: write routing, the prescaler, the native sample loop and the digital sum.
#include "ym2608/ym2608_chip.h"

#include <cstring>

#include "dsp/saturate.h"
#include "ym2608/registers.h"

namespace ym2608 {

namespace {

// SSG counter ticks per four FM samples: 2.25 a sample in the 1/6 and 1/3 modes, 3 in 1/2 mode.
constexpr uint32_t kSsgTicksThirdOrSixth = 9;
constexpr uint32_t kSsgTicksHalf = 12;

}  // namespace

void Ym2608Chip::applyDivider(uint32_t divider) {
  divider_ = divider;
  ssg::ssgSetTicksPerFourSamples(&ssg_, divider == 24 ? kSsgTicksHalf : kSsgTicksThirdOrSixth);
  rhythmSetNativeRate(&rhythm_, clock_, divider);
}

// The prescaler is selected by writing the address; the data byte does not matter. 0x2E gives
// 1/3 only from the reset mode 1/6; 0x2D returns to 1/6, 0x2F selects 1/2.
void Ym2608Chip::selectPrescaler(uint32_t reg) {
  if (reg == kPrescalerSixthRegister) applyDivider(72);
  if (reg == kPrescalerThirdRegister && divider_ == 72) applyDivider(36);
  if (reg == kPrescalerHalfRegister) applyDivider(24);
}

void Ym2608Chip::powerOn(uint32_t clock) {
  std::memset(&fm_, 0, sizeof fm_);
  std::memset(&ssg_, 0, sizeof ssg_);
  std::memset(&adpcmb_, 0, sizeof adpcmb_);
  std::memset(&rhythm_, 0, sizeof rhythm_);
  clock_ = clock;
  divider_ = 0;
  setFmVolume(0);
  ssg::ssgSetVolume(&ssg_, 0);
  adpcmbSetVolume(&adpcmb_, 0);
  rhythmSetTotalVolume(&rhythm_, 0);
  for (int i = 0; i < kRhythmInstruments; ++i) rhythmSetInstrumentVolume(&rhythm_, i, 0);
  resetCore();
}

void Ym2608Chip::resetCore() {
  fm::fmReset(&fm_, fm::FmChip::opna);
  ssg::ssgReset(&ssg_);
  rhythmReset(&rhythm_);
  adpcmbReset(&adpcmb_);
  applyDivider(kDefaultDivider);
  // Channels 4-6 are silent until bit 7 of 0x29 is set.
  fm::fmWrite(&fm_, fm::kSixChannelRegister, fm::kSixChannelResetValue);
}

void Ym2608Chip::writeCore(uint32_t address, uint8_t data) {
  if (address > kLastRegister) return;  // beyond the two banks: no register
  if (fm::inSecondBank(address)) {
    if (isAdpcmbRegister(address))
      adpcmbWrite(&adpcmb_, static_cast<uint8_t>(fm::bankRegister(address)), data);
    else if (fm::bankRegister(address) >= fm::kFirstOperatorRegister)
      fm::fmWrite(&fm_, address, data);
    return;
  }
  if (isSsgRegister(address)) {
    ssg::ssgWrite(&ssg_, static_cast<uint8_t>(address), data);
  } else if (isRhythmRegister(address)) {
    rhythmWrite(&rhythm_, static_cast<uint8_t>(address), data);
  } else if (isPrescalerRegister(address)) {
    selectPrescaler(address);
  } else if (address >= fm::kFmFirstModeRegister) {
    fm::fmWrite(&fm_, address, data);
  }
}

void Ym2608Chip::setFmVolume(int32_t amount) { fmScale_ = dsp::fmVolumeQ14(amount); }

void Ym2608Chip::generateNative(int32_t* digital, int32_t* ssg, int count, int32_t* ssgRight) {
  if (count <= 0) return;
  fm::fmGenerate(&fm_, digital, count);
  if (fmScale_ != kUnityFmScale) {
    for (int i = 0; i < 2 * count; ++i)
      digital[i] = static_cast<int32_t>((static_cast<int64_t>(digital[i]) * fmScale_) >> 14);
  }
  adpcmbMix(&adpcmb_, digital, count);
  rhythmMix(&rhythm_, digital, count);
  for (int i = 0; i < 2 * count; ++i) digital[i] = dsp::saturate16(digital[i]);
  if (ssgRight && ssg::ssgHasSides(ssg_))
    ssg::ssgGenerateSides(&ssg_, ssg, ssgRight, count);
  else
    ssg::ssgGenerate(&ssg_, ssg, count);
}

}  // namespace ym2608
