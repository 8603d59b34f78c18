// The complete chip: owns the core, the output stage, the ADPCM memory and the rhythm kit, and
// routes each call to the block that carries it out.
#include "ym2608/ym2608_chip.h"

#include <cstdlib>

#include "ym2608/pc98_clock.h"

namespace ym2608 {

namespace {

constexpr uint32_t kAdpcmMemoryBytes = 256 * 1024;

}  // namespace

// Until init names a clock, the chip idles at the PC-98 one.
Ym2608Chip::Ym2608Chip() { ym2608PowerOn(&core_, kPc98ChipClockHz); }

Ym2608Chip::~Ym2608Chip() {
  outputStageFree(&output_);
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
  ym2608PowerOn(&core_, clock);
  adpcmbAttachMemory(&core_.adpcmb, adpcmMemory_, adpcmMemory_ ? kAdpcmMemoryBytes : 0);
  rhythmAttachKit(&core_.rhythm, &kit_);
  // Without memory for its rendered values the rhythm works each one out every time.
  std::free(rhythmRendered_);
  const uint32_t room = rhythmRenderRoom(&core_.rhythm);
  rhythmRendered_ = room ? static_cast<int16_t*>(std::malloc(room * sizeof(int16_t))) : nullptr;
  rhythmAttachRenderMemory(&core_.rhythm, rhythmRendered_, rhythmRendered_ ? room : 0);
  ssgAmount_ = 0;
  outputRate_ = outputRate;
  interpolate_ = interpolate;
  // Without memory for a filter the stage still keeps time and takes the latest native sample.
  if (model && model != this && model->sharesRates(clock, outputRate, interpolate))
    outputStageInitLike(&output_, model->output_, interpolate);
  else
    outputStageInit(&output_, clock, outputRate, interpolate);
  outputStageReset(&output_, core_);
  ready_ = true;
  return adpcmMemory_ != nullptr;
}

bool Ym2608Chip::setClock(uint32_t clock) {
  if (!ready_ || clock == 0) return false;
  if (clock == core_.clock) return true;
  core_.clock = clock;
  outputStageInit(&output_, clock, outputRate_, interpolate_);
  reset();
  return true;
}

void Ym2608Chip::setSsgSides(uint8_t mutedLeft, uint8_t mutedRight) {
  ssg::ssgSetSides(&core_.ssg, mutedLeft, mutedRight);
}

void Ym2608Chip::reset() {
  ym2608Reset(&core_);
  // Before init the stage has no timing to reset; init resets it.
  if (ready_) outputStageReset(&output_, core_);
}

void Ym2608Chip::write(uint32_t address, uint32_t data) {
  const uint32_t divider = ym2608Divider(core_);
  ym2608Write(&core_, address, static_cast<uint8_t>(data));
  // A prescaler write that selects another divider: its filter is designed now, before any mix.
  if (ready_ && ym2608Divider(core_) != divider) outputStageDesignFilter(&output_, ym2608Divider(core_));
}

void Ym2608Chip::mix(int32_t* buffer, int32_t frames) {
  if (ready_) outputStageMix(&output_, &core_, buffer, frames);
}

void Ym2608Chip::setFmVolume(int32_t amount) { ym2608SetFmVolume(&core_, amount); }

void Ym2608Chip::setSsgVolume(int32_t amount) {
  outputStageScaleSsgCharge(&output_, static_cast<int64_t>(amount) - ssgAmount_);
  ssgAmount_ = amount;
  ssg::ssgSetVolume(&core_.ssg, amount);
}

void Ym2608Chip::setRhythmTotalVolume(int32_t amount) { rhythmSetTotalVolume(&core_.rhythm, amount); }

void Ym2608Chip::setRhythmVolume(int32_t instrument, int32_t amount) {
  if (instrument >= 0 && instrument < kRhythmInstruments)
    rhythmSetInstrumentVolume(&core_.rhythm, instrument, amount);
}

void Ym2608Chip::setAdpcmVolume(int32_t amount) { adpcmbSetVolume(&core_.adpcmb, amount); }

}  // namespace ym2608
