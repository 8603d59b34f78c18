// The module's one SoundChip: the YM2608 core, its output stage, the ADPCM memory and the
// rhythm kit, constructed silent at load and released at unload; and the calls that drive it.
#include "chip/sound_chip.h"

#include <cstdlib>

#include "ym2608/mixer.h"
#include "ym2608/rhythm_samples.h"
#include "ym2608/ym2608.h"

namespace {

constexpr uint32_t kAdpcmMemoryBytes = 256 * 1024;
// The clock the chip idles at until chipInit names one.
constexpr uint32_t kPc98Clock = 3993600;

class SoundChip {
 public:
  SoundChip() {
    ym2608PowerOn(&core_, kPc98Clock);
  }
  ~SoundChip() {
    outputStageFree(&output_);
    rhythmKitFree(&kit_);
    std::free(adpcmMemory_);
  }
  SoundChip(const SoundChip&) = delete;
  SoundChip& operator=(const SoundChip&) = delete;

  bool init(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
    ready_ = false;
    if (clock == 0 || outputRate == 0) return false;  // nothing to keep time by: stays silent
    if (!adpcmMemory_) adpcmMemory_ = static_cast<uint8_t*>(std::calloc(kAdpcmMemoryBytes, 1));
    rhythmKitFree(&kit_);
    if (rhythmFolder) rhythmKitLoad(&kit_, rhythmFolder);
    ym2608PowerOn(&core_, clock);
    adpcmbAttachMemory(&core_.adpcmb, adpcmMemory_, adpcmMemory_ ? kAdpcmMemoryBytes : 0);
    rhythmAttachKit(&core_.rhythm, &kit_);
    ssgAmount_ = 0;
    // Without memory for a filter the stage still keeps time and takes the latest native sample.
    outputStageInit(&output_, clock, outputRate, interpolate);
    outputStageReset(&output_, core_);
    ready_ = true;
    return adpcmMemory_ != nullptr;
  }

  void reset() {
    ym2608Reset(&core_);
    outputStageReset(&output_, core_);
  }
  void write(uint32_t address, uint32_t data) { ym2608Write(&core_, address, static_cast<uint8_t>(data)); }
  void mix(int32_t* buffer, int32_t frames) {
    if (ready_) outputStageMix(&output_, &core_, buffer, frames);
  }
  void setFmVolume(int32_t amount) { ym2608SetFmVolume(&core_, amount); }
  void setSsgVolume(int32_t amount) {
    outputStageScaleSsgCharge(&output_, static_cast<int64_t>(amount) - ssgAmount_);
    ssgAmount_ = amount;
    ssgSetVolume(&core_.ssg, amount);
  }
  void setRhythmTotalVolume(int32_t amount) { rhythmSetTotalVolume(&core_.rhythm, amount); }
  void setRhythmVolume(int32_t instrument, int32_t amount) {
    if (instrument >= 0 && instrument < kRhythmInstruments)
      rhythmSetInstrumentVolume(&core_.rhythm, instrument, amount);
  }
  void setAdpcmVolume(int32_t amount) { adpcmbSetVolume(&core_.adpcmb, amount); }

 private:
  Ym2608 core_{};
  OutputStage output_{};
  RhythmKit kit_{};
  uint8_t* adpcmMemory_ = nullptr;
  int32_t ssgAmount_ = 0;
  bool ready_ = false;
};

SoundChip soundChip;

}  // namespace

bool chipInit(uint32_t clock, uint32_t outputRate, bool interpolate, const char* rhythmFolder) {
  return soundChip.init(clock, outputRate, interpolate, rhythmFolder);
}
void chipSetFmVolume(int32_t amount) { soundChip.setFmVolume(amount); }
void chipSetSsgVolume(int32_t amount) { soundChip.setSsgVolume(amount); }
void chipSetRhythmTotalVolume(int32_t amount) { soundChip.setRhythmTotalVolume(amount); }
void chipSetRhythmVolume(int32_t instrument, int32_t amount) { soundChip.setRhythmVolume(instrument, amount); }
void chipSetAdpcmVolume(int32_t amount) { soundChip.setAdpcmVolume(amount); }
void chipReset() { soundChip.reset(); }
void chipWrite(uint32_t address, uint32_t data) { soundChip.write(address, data); }
void chipMix(int32_t* buffer, int32_t frames) { soundChip.mix(buffer, frames); }
