// Envelope steps: rates below 48 step on the counter's multiples of a power of two with a
// pattern of 4 to 7 steps in 8, faster rates step every sample by 1 to 8 units.
#include "opl/envelope.h"

namespace opl {

namespace {

const uint8_t kSlowPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

const uint8_t kFastSteps[12][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8},
};

constexpr uint8_t kInstantAttack = 62;

uint32_t stepSize(uint32_t rate, uint32_t counter) {
  if (rate < 48) {
    if (rate < 4) return 0;
    const uint32_t shift = 11 - (rate >> 2);
    if (counter & ((1u << shift) - 1)) return 0;
    return kSlowPattern[rate & 3][(counter >> shift) & 7];
  }
  if (rate < 60) return kFastSteps[rate - 48][counter & 7];
  return 8;
}

}  // namespace

void envelopeKeyOn(Envelope* envelope) {
  envelope->stage = kAttack;
  if (envelope->rate[kAttack] >= kInstantAttack) envelope->level = 0;
}

void envelopeClock(Envelope* envelope, uint32_t counter) {
  if (envelope->stage == kAttack && envelope->level == 0) envelope->stage = kDecay;
  if (envelope->stage == kDecay && envelope->level >= envelope->sustainLevel) envelope->stage = kSustain;
  const uint32_t rate = envelope->rate[envelope->stage];
  const uint32_t size = stepSize(rate, counter);
  if (size == 0) return;
  const int level = envelope->level;
  if (envelope->stage == kAttack) {
    // The attack's fastest rates have done their work at the key-on and stall from then on.
    if (rate < kInstantAttack) envelope->level = static_cast<uint16_t>(level + ((~level * static_cast<int>(size)) >> 4));
  } else {
    const int next = level + static_cast<int>(size);
    envelope->level = static_cast<uint16_t>(next > kEnvelopeSilent ? kEnvelopeSilent : next);
  }
}

}  // namespace opl
