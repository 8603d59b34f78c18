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
bool leftOn(const Rhythm* r, int i) { return fm::leftEnableField(instrumentRegister(r, i)); }
bool rightOn(const Rhythm* r, int i) { return fm::rightEnableField(instrumentRegister(r, i)); }

const dsp::MonoSamples* sampleOf(const Rhythm* r, int i) {
  return r->kit && r->kit->loaded ? &r->kit->samples[i] : nullptr;
}

// Playback speed of each sample in sample positions per native sample, and its kernel. Values
// rendered at another speed no longer hold.
void prepareInstruments(Rhythm* r) {
  for (int i = 0; i < kRhythmInstruments; ++i) {
    r->rendered[i].filled = 0;
    r->rendered[i].limit = r->rendered[i].room;
    const dsp::MonoSamples* sample = sampleOf(r, i);
    r->steps[i] = 0;
    if (!sample || !r->clock || !r->divider || !sample->rate) continue;
    // rate / (clock / divider) in 32.32 fixed point; a speed past 2^31 samples a step ends at once.
    uint64_t scaledRate = static_cast<uint64_t>(sample->rate) * r->divider;
    uint64_t whole = scaledRate / r->clock, rest = scaledRate % r->clock;
    r->steps[i] = whole >= (1u << 31) ? ~uint64_t{0} >> 1 : whole << 32 | (rest << 32) / r->clock;
    // Kits mostly share one rate: a kernel already built for it is the same, so it is shared.
    int same = 0;
    while (same < i && !(r->steps[same] != 0 && sampleOf(r, same)->rate == sample->rate)) ++same;
    if (same < i) {
      r->kernelOf[i] = r->kernelOf[same];
    } else {
      r->kernelOf[i] = static_cast<uint8_t>(i);
      dsp::buildSampleKernel(&r->kernels[i], sample->rate, static_cast<double>(r->clock) / r->divider);
    }
  }
}

// Native samples from `position` on, `step` apart, before the first that lies past the end of a
// sample `length` values long (a voice that does not move never gets there).
uint64_t samplesBeforeEnd(uint64_t position, uint64_t step, uint32_t length) {
  const uint64_t end = static_cast<uint64_t>(length) << 32;
  if (position >= end) return 0;
  return step ? (end - position + step - 1) / step : UINT64_MAX;
}

// Rendered values instrument i can keep: one per native sample its sample plays for, at most
// kRhythmRenderedLimit.
uint32_t renderShare(const Rhythm* r, int i) {
  const dsp::MonoSamples* sample = sampleOf(r, i);
  if (!sample || !r->steps[i]) return 0;
  const uint64_t values = samplesBeforeEnd(0, r->steps[i], sample->length);
  return values < kRhythmRenderedLimit ? static_cast<uint32_t>(values) : kRhythmRenderedLimit;
}

void addToSides(int32_t* frame, int32_t value, int32_t leftMask, int32_t rightMask) {
  frame[0] += value & leftMask;
  frame[1] += value & rightMask;
}

// The kernel's value at `position`. Where every tap lies inside the sample, the kernel runs
// inline; at the sample's edges it reads zeros beyond them.
inline int32_t interpolate(const dsp::SampleKernel& kernel, const dsp::MonoSamples& sample, uint64_t position) {
  const uint32_t before = static_cast<uint32_t>(dsp::sampleKernelTapsBefore(kernel));
  const uint32_t taps = static_cast<uint32_t>(kernel.taps);
  const uint32_t index = static_cast<uint32_t>(position >> 32);
  const uint32_t phase = static_cast<uint32_t>(position >> (32 - dsp::kSampleKernelPhaseBits)) & (dsp::kSampleKernelPhases - 1);
  // Inside: before <= index <= length - (taps - before), never when the sample is shorter than the kernel.
  if (sample.length >= taps && index - before <= sample.length - taps)
    return dsp::sampleKernelInside(kernel, sample.data + (index - before), phase);
  return dsp::sampleKernelAt(kernel, sample.data, sample.length, index, phase);
}

// Adds `frames` native samples of one voice, each side under its mask (all ones: on). The voice
// reads the values already rendered and keeps the next ones while there is room.
void mixVoice(const dsp::SampleKernel& kernel, const dsp::MonoSamples& sample, RhythmRendered* rendered,
              const RhythmVoice& voice, uint64_t step, StepGain gain, int32_t leftMask, int32_t rightMask,
              int32_t* stereo, int frames) {
  int n = 0;
  if (voice.played < rendered->filled) {
    const uint64_t known = rendered->filled - voice.played;
    const int kept = known < static_cast<uint64_t>(frames) ? static_cast<int>(known) : frames;
    const int16_t* values = rendered->values + voice.played;
    for (; n < kept; ++n) addToSides(stereo + 2 * n, applyStepGain16(values[n], gain), leftMask, rightMask);
  }
  uint64_t position = voice.position + step * static_cast<uint64_t>(n);
  for (; n < frames; ++n, position += step) {
    const int32_t value = interpolate(kernel, sample, position);
    if (voice.played + n == rendered->filled && rendered->filled < rendered->limit) {
      if (value == static_cast<int16_t>(value))
        rendered->values[rendered->filled++] = static_cast<int16_t>(value);
      else
        rendered->limit = rendered->filled;
    }
    addToSides(stereo + 2 * n, applyStepGain(value, gain), leftMask, rightMask);
  }
}

void keyOn(Rhythm* r, int i) {
  r->voices[i].position = 0;
  r->voices[i].played = 0;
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
  std::memset(rhythm->rendered, 0, sizeof rhythm->rendered);
  prepareInstruments(rhythm);
}

uint32_t rhythmRenderRoom(const Rhythm* rhythm) {
  uint32_t room = 0;
  for (int i = 0; i < kRhythmInstruments; ++i) room += renderShare(rhythm, i);
  return room;
}

void rhythmAttachRenderMemory(Rhythm* rhythm, int16_t* memory, uint32_t values) {
  std::memset(rhythm->rendered, 0, sizeof rhythm->rendered);
  if (!memory) return;
  // Each instrument's share in turn, as far as the memory reaches.
  uint32_t used = 0;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    const uint32_t share = renderShare(rhythm, i);
    if (share > values - used) break;
    rhythm->rendered[i] = RhythmRendered{memory + used, share, share, 0};
    used += share;
  }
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
  if (rhythm->sectionSteps >= kSilentSteps || count <= 0) return;
  for (int i = 0; i < kRhythmInstruments; ++i) {
    RhythmVoice& voice = rhythm->voices[i];
    if (!voice.playing) continue;
    if (!sampleOf(rhythm, i)) {  // the kit was unloaded under a sounding voice
      voice.playing = false;
      continue;
    }
    const dsp::MonoSamples& sample = *sampleOf(rhythm, i);
    const uint64_t step = rhythm->steps[i];
    // The voice ends at the first native sample whose position lies past the sample's end.
    const uint64_t remaining = samplesBeforeEnd(voice.position, step, sample.length);
    const int frames = remaining < static_cast<uint64_t>(count) ? static_cast<int>(remaining) : count;
    if (remaining < static_cast<uint64_t>(count)) voice.playing = false;
    const bool silent = rhythm->instrumentSteps[i] >= kSilentSteps;
    const bool left = leftOn(rhythm, i) && !silent, right = rightOn(rhythm, i) && !silent;
    if (left || right) {
      const int32_t attenuation = (63 - totalLevel(rhythm)) + (31 - instrumentLevel(rhythm, i)) +
                                  rhythm->sectionSteps + rhythm->instrumentSteps[i] + kRhythmBaseSteps;
      mixVoice(rhythm->kernels[rhythm->kernelOf[i]], sample, &rhythm->rendered[i], voice, step,
               stepGain(attenuation), left ? -1 : 0, right ? -1 : 0, stereo, frames);
    }
    voice.position += step * static_cast<uint64_t>(frames);
    voice.played += static_cast<uint64_t>(frames);
  }
}

}  // namespace ym2608
