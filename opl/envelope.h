// The envelope generator of one operator: a 10-bit attenuation (0.09375 dB a unit) moved through
// attack, decay, sustain and release at 6-bit rates, clocked every sample by the chip's counter.
#pragma once
#include <cstdint>

namespace opl {

enum EnvelopeStage : uint8_t { kAttack, kDecay, kSustain, kRelease };

constexpr uint16_t kEnvelopeSilent = 1023;

struct Envelope {
  uint16_t level;
  uint8_t stage;
  uint8_t rate[4];         // the 6-bit rate of each stage (sustain: 0 when the EG type holds)
  uint16_t sustainLevel;   // the decay ends where the level reaches it
};

// A key-on starts the attack; the fastest attack rates reach full level at once.
void envelopeKeyOn(Envelope* envelope);
inline void envelopeKeyOff(Envelope* envelope) { envelope->stage = kRelease; }

// One envelope clock: the stage changes its level calls for, then this sample's step.
// `counter` is the chip's envelope counter for the sample.
void envelopeClock(Envelope* envelope, uint32_t counter);

// The clocks of `count` samples from `counter` on, with the level after each written to
// `levels`: the same as `count` calls of envelopeClock, with the samples between two steps filled
// at once.
void envelopeWalk(Envelope* envelope, uint32_t counter, int count, uint16_t* levels);

}  // namespace opl
