// Rhythm block: key-on and dump of the six instruments, their pan and levels (total level and
// instrument level add in 0.75 dB steps, with the section and instrument volumes), and the
// playback of each instrument's sample at its own rate, resampled to the native rate.
#include "ym2608/rhythm.h"

#include <cstring>

#include "ym2608/registers.h"
#include "ym2608/section_volume.h"

namespace ym2608 {

namespace {

// Register fields.
int32_t totalLevel(const Rhythm* r) {
  return rhythmTotalLevelField(r->registers[kRhythmTotalLevelRegister]);
}
uint8_t instrumentRegister(const Rhythm* r, int i) {
  return r->registers[kRhythmInstrumentRegisters + i];
}
int32_t instrumentLevel(const Rhythm* r, int i) {
  return rhythmInstrumentLevelField(instrumentRegister(r, i));
}
bool leftOn(const Rhythm* r, int i) { return leftEnableField(instrumentRegister(r, i)); }
bool rightOn(const Rhythm* r, int i) { return rightEnableField(instrumentRegister(r, i)); }

const RhythmSample* sampleOf(const Rhythm* r, int i) {
  return r->kit && r->kit->loaded ? &r->kit->samples[i] : nullptr;
}

// Playback speed of each sample in sample positions per native sample, and its kernel.
void prepareInstruments(Rhythm* r) {
  for (int i = 0; i < kRhythmInstruments; ++i) {
    const RhythmSample* sample = sampleOf(r, i);
    r->steps[i] = 0;
    if (!sample || !r->clock || !r->divider || !sample->rate) continue;
    // rate / (clock / divider) in 32.32 fixed point; a speed past 2^31 samples a step ends at once.
    uint64_t scaledRate = static_cast<uint64_t>(sample->rate) * r->divider;
    uint64_t whole = scaledRate / r->clock, rest = scaledRate % r->clock;
    r->steps[i] = whole >= (1u << 31) ? ~uint64_t{0} >> 1 : whole << 32 | (rest << 32) / r->clock;
    // Kits mostly share one rate: a kernel already built for it is the same, so it is copied.
    int same = 0;
    while (same < i && !(r->steps[same] != 0 && sampleOf(r, same)->rate == sample->rate)) ++same;
    if (same < i)
      r->kernels[i] = r->kernels[same];
    else
      buildRhythmKernel(&r->kernels[i], sample->rate, static_cast<double>(r->clock) / r->divider);
  }
}

void keyOn(Rhythm* r, int i) {
  r->voices[i].position = 0;
  r->voices[i].playing = r->steps[i] != 0 && sampleOf(r, i)->length != 0;
}

}  // namespace

void rhythmReset(Rhythm* rhythm) {
  std::memset(rhythm->registers, 0, sizeof rhythm->registers);
  std::memset(rhythm->voices, 0, sizeof rhythm->voices);
}

void rhythmAttachKit(Rhythm* rhythm, const RhythmKit* kit) {
  rhythm->kit = kit;
  std::memset(rhythm->voices, 0, sizeof rhythm->voices);
  prepareInstruments(rhythm);
}

void rhythmSetNativeRate(Rhythm* rhythm, uint32_t clock, uint32_t divider) {
  if (rhythm->clock == clock && rhythm->divider == divider) return;
  rhythm->clock = clock;
  rhythm->divider = divider;
  prepareInstruments(rhythm);
}

void rhythmWrite(Rhythm* rhythm, uint8_t reg, uint8_t data) {
  reg = static_cast<uint8_t>(reg % sizeof rhythm->registers);
  rhythm->registers[reg] = data;
  if (reg != kRhythmKeyRegister) return;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    if (!rhythmInstrumentField(data, i)) continue;
    if (rhythmDumpField(data))
      rhythm->voices[i].playing = false;
    else
      keyOn(rhythm, i);
  }
}

void rhythmSetTotalVolume(Rhythm* rhythm, int32_t amount) {
  rhythm->sectionSteps = volumeAmountToSteps(amount);
}

void rhythmSetInstrumentVolume(Rhythm* rhythm, int instrument, int32_t amount) {
  if (instrument < 0 || instrument >= kRhythmInstruments) return;
  rhythm->instrumentSteps[instrument] = volumeAmountToSteps(amount);
}

void rhythmMix(Rhythm* rhythm, int32_t* stereo, int count) {
  if (rhythm->sectionSteps >= kSilentSteps) return;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    RhythmVoice& voice = rhythm->voices[i];
    if (!voice.playing) continue;
    if (!sampleOf(rhythm, i)) {  // the kit was unloaded under a sounding voice
      voice.playing = false;
      continue;
    }
    const RhythmSample& sample = *sampleOf(rhythm, i);
    const bool silent = rhythm->instrumentSteps[i] >= kSilentSteps;
    const int32_t attenuation = (63 - totalLevel(rhythm)) + (31 - instrumentLevel(rhythm, i)) +
                                rhythm->sectionSteps + rhythm->instrumentSteps[i] + kRhythmBaseSteps;
    const StepGain gain = stepGain(attenuation);
    const bool left = leftOn(rhythm, i) && !silent, right = rightOn(rhythm, i) && !silent;
    for (int n = 0; n < count; ++n) {
      uint64_t index = voice.position >> 32;
      if (index >= sample.length) {
        voice.playing = false;
        break;
      }
      if (left || right) {
        uint32_t phase = static_cast<uint32_t>(voice.position >> (32 - kRhythmKernelPhaseBits)) & (kRhythmKernelPhases - 1);
        int32_t value = applyStepGain(
            rhythmKernelAt(rhythm->kernels[i], sample.data, sample.length, static_cast<uint32_t>(index), phase), gain);
        if (left) stereo[2 * n] += value;
        if (right) stereo[2 * n + 1] += value;
      }
      voice.position += rhythm->steps[i];
    }
  }
}

}  // namespace ym2608
