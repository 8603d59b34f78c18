// The complete chip: its set-up, the device entries through which a song drives it, and the
// output stage fed by the board's mix of the core's native samples.
#include "ym2608/ym2608_chip.h"

#include <cstdlib>

#include "ym2608/pc98_clock.h"

namespace ym2608 {

namespace {

constexpr uint32_t kAdpcmMemoryBytes = 256 * 1024;
constexpr int32_t kPrescalerDividerCount = 3;

}  // namespace

// Until init names a clock, the chip idles at the PC-98 one.
Ym2608Chip::Ym2608Chip()
    : device_(dsp::deviceEntries(this, dsp::ChipKind::ym2608)) {
  powerOn(kPc98ChipClockHz);
}

Ym2608Chip::~Ym2608Chip() {
  dsp::outputStageFree(&output_);
  rhythmKitFree(&kit_);
  std::free(adpcmMemory_);
  std::free(rhythmRendered_);
}

bool Ym2608Chip::init(uint32_t clock, uint32_t outputRate, bool interpolate, RhythmKit* kit,
                      const Ym2608Chip* model) {
  ready_ = false;
  rhythmKitFree(&kit_);
  if (kit) {
    kit_ = *kit;
    *kit = RhythmKit{};
  }
  if (clock == 0 || outputRate == 0) return false;  // nothing to keep time by: stays silent
  if (!adpcmMemory_) adpcmMemory_ = static_cast<uint8_t*>(std::calloc(kAdpcmMemoryBytes, 1));
  powerOn(clock);
  adpcmbAttachMemory(&adpcmb_, adpcmMemory_, adpcmMemory_ ? kAdpcmMemoryBytes : 0);
  rhythmAttachKit(&rhythm_, &kit_);
  // Without memory for its rendered values the rhythm works each one out every time.
  std::free(rhythmRendered_);
  const uint32_t room = rhythmRenderRoom(&rhythm_);
  rhythmRendered_ = room ? static_cast<int16_t*>(std::malloc(room * sizeof(int16_t))) : nullptr;
  rhythmAttachRenderMemory(&rhythm_, rhythmRendered_, rhythmRendered_ ? room : 0);
  ssgAmount_ = 0;
  outputRate_ = outputRate;
  interpolate_ = interpolate;
  // Without memory for a filter the stage still keeps time and takes the latest native sample.
  if (model && model != this && model->sharesRates(clock, outputRate, interpolate))
    dsp::outputStageInitLike(&output_, model->output_, interpolate);
  else
    dsp::outputStageInit(&output_, clock, kPrescalerDividers, kPrescalerDividerCount, outputRate, interpolate);
  dsp::outputStageReset(&output_, divider_);
  charges_ = dsp::BoardCharges{};
  ready_ = true;
  return adpcmMemory_ != nullptr;
}

bool Ym2608Chip::setClock(uint32_t clock) {
  if (!ready_ || clock == 0) return false;
  if (clock == clock_) return true;
  clock_ = clock;
  dsp::outputStageInit(&output_, clock, kPrescalerDividers, kPrescalerDividerCount, outputRate_, interpolate_);
  resetChip();
  return true;
}

void Ym2608Chip::setSsgSides(uint8_t mutedLeft, uint8_t mutedRight) {
  ssg::ssgSetSides(&ssg_, mutedLeft, mutedRight);
}

void Ym2608Chip::setSsgVariant(ssg::Variant variant) { ssg::ssgSetVariant(&ssg_, variant); }

void Ym2608Chip::resetChip() {
  resetCore();
  // Before init the stage has no timing to reset; init resets it.
  if (ready_) {
    dsp::outputStageReset(&output_, divider_);
    charges_ = dsp::BoardCharges{};
  }
}

void Ym2608Chip::writeRegister(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank > 1 || reg > 0xFF) return;  // the chip has two banks of 256 registers
  const uint32_t divider = divider_;
  writeCore(bank * fm::kSecondBank + reg, data);
  // A prescaler write that selects another divider: its filter is designed now, before any mix.
  if (ready_ && divider_ != divider) dsp::outputStageDesignFilter(&output_, divider_);
}

// The board's mix of the next native samples: the core's digital sum and its SSG through the
// coupling capacitor, each side saturated to 16 bits.
void Ym2608Chip::renderNative(void* context, int16_t* left, int16_t* right, int count) {
  Ym2608Chip& chip = *static_cast<Ym2608Chip*>(context);
  const bool sides = ssg::ssgHasSides(chip.ssg_);
  chip.generateNative(chip.digital_, chip.ssgLeft_, count, chip.ssgRight_);
  dsp::boardMix(&chip.charges_, chip.digital_, chip.ssgLeft_, sides ? chip.ssgRight_ : nullptr, count, left,
                right);
}

void Ym2608Chip::mixFrames(int32_t* accumulator, int32_t frames) {
  if (!ready_) return;
  dsp::outputStageMix(&output_, divider_, dsp::NativeSource{renderNative, this}, accumulator, frames);
}

void Ym2608Chip::setSsgVolume(int32_t amount) {
  dsp::boardScaleCharges(&charges_, static_cast<int64_t>(amount) - ssgAmount_);
  ssgAmount_ = amount;
  ssg::ssgSetVolume(&ssg_, amount);
}

void Ym2608Chip::setRhythmTotalVolume(int32_t amount) { rhythmSetTotalVolume(&rhythm_, amount); }

void Ym2608Chip::setRhythmVolume(int32_t instrument, int32_t amount) {
  if (instrument >= 0 && instrument < kRhythmInstruments) rhythmSetInstrumentVolume(&rhythm_, instrument, amount);
}

void Ym2608Chip::setAdpcmVolume(int32_t amount) { adpcmbSetVolume(&adpcmb_, amount); }

}  // namespace ym2608
