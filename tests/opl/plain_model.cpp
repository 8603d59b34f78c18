// One sample at a time, straight from the chip's rules, on the module's decoded state.
#include "opl/plain_model.h"

#include <gtest/gtest.h>

#include "opl/keys.h"
#include "opl/lfo.h"
#include "opl/operator_tables.h"
#include "opl/output.h"
#include "opl/phase.h"
#include "opl/registers.h"
#include "opl/rhythm.h"

using namespace opl;

namespace {

// Advances a chip one sample at a time in two passes: plainGenerate moves the operators' envelopes
// and phases, then a PlainSample, holding that sample's tremolo and noise, turns them into one
// value a channel for summing. Its methods are const but write the feedback history through the
// chip pointer, so channelSample may run only once per channel and sample. expectSameState
// compares two chips afterwards.
struct PlainSample {
  Chip* chip;
  uint32_t tremolo;
  uint32_t noise;

  bool opl3() const { return chip->variant == Variant::Opl3; }
  // The shift rounds down: on the OPL and OPL2 8168 becomes 4084 and -25 becomes -13.
  int32_t heard(int32_t value) const { return opl3() ? value : value >> 1; }

  int32_t play(int index, uint32_t phase) const {
    const Operator& op = chip->operators[index];
    uint32_t attenuation = op.envelope.level + op.fixedAttenuation + (op.tremolo ? tremolo : 0);
    if (attenuation > kEnvelopeSilent) attenuation = kEnvelopeSilent;
    const OperatorTables& tables = operatorTables();
    // The mask wraps modulated phases, negative ones too: phase 10 with modulation -20 wraps as
    // unsigned and reads entry 1014.
    return operatorLevel(tables.signedLevel, tables.wave[op.wave][phase & 1023],
                         levelOffset(static_cast<int16_t>(attenuation)));
  }
  uint32_t phase(int index) const { return phaseIndex(chip->operators[index].phase); }

  int32_t first(Channel& channel, int index) const {
    // The last two outputs are summed before the shift: 100 and 60 at shift 5 move the phase by 5.
    // Shift 0 means no feedback, not the full sum.
    const int32_t feedback =
        channel.feedbackShift ? (channel.history[0] + channel.history[1]) >> channel.feedbackShift : 0;
    const int32_t out = play(index, phase(index) + feedback);
    channel.history[1] = channel.history[0];
    channel.history[0] = out;
    return out;
  }

  int32_t channelSample(int c) const {
    Channel& channel = chip->channels[c];
    const int op = 2 * c;
    switch (channel.form) {
      case kTwoOperators: {
        // Read before first overwrites it: on the OPL and OPL2 the modulator is heard, and reaches
        // the carrier, one sample late.
        const int32_t previous = channel.history[0];
        const int32_t modulator = first(channel, op);
        const int32_t heardModulator = opl3() ? modulator : previous;
        if (channel.additive) return heard(heardModulator) + heard(play(op + 1, phase(op + 1)));
        return heard(play(op + 1, phase(op + 1) + (heardModulator >> 1)));
      }
      // The second pair belongs to channel c + 3, hence op + 6 and op + 7: channel 1 plays
      // operators 2, 3, 8 and 9.
      case kFourOperators: {
        const int32_t out1 = first(channel, op);
        const bool secondAdditive = chip->channels[c + 3].additive;
        if (!channel.additive && !secondAdditive) {
          const int32_t out2 = play(op + 1, phase(op + 1) + (out1 >> 1));
          const int32_t out3 = play(op + 6, phase(op + 6) + (out2 >> 1));
          return play(op + 7, phase(op + 7) + (out3 >> 1));
        }
        if (channel.additive && !secondAdditive) {
          const int32_t out2 = play(op + 1, phase(op + 1));
          const int32_t out3 = play(op + 6, phase(op + 6) + (out2 >> 1));
          return out1 + play(op + 7, phase(op + 7) + (out3 >> 1));
        }
        if (!channel.additive) {
          const int32_t out2 = play(op + 1, phase(op + 1) + (out1 >> 1));
          const int32_t out3 = play(op + 6, phase(op + 6));
          return out2 + play(op + 7, phase(op + 7) + (out3 >> 1));
        }
        // Both additive: the first and last operators sound alone, and the second modulates the
        // third.
        const int32_t out2 = play(op + 1, phase(op + 1));
        return out1 + play(op + 6, phase(op + 6) + (out2 >> 1)) + play(op + 7, phase(op + 7));
      }
      case kBassDrum: {
        // Runs even when additive drops the modulator from the sound, since its feedback history
        // must still advance.
        const int32_t modulator = first(channel, op);
        return 2 * heard(play(op + 1, phase(op + 1) + (channel.additive ? 0 : modulator >> 1)));
      }
      case kHatAndSnare: {
        // Operator 17 belongs to the next channel, so the phases of all channels must be advanced
        // before the first is played.
        const uint32_t square = drumSquare(phase(14), phase(17));
        return 2 * (heard(play(14, highHatPhase(square, noise))) + heard(play(15, snareDrumPhase(phase(14), noise))));
      }
      case kTomAndCymbal: {
        const uint32_t square = drumSquare(phase(14), phase(17));
        return 2 * (heard(play(16, phase(16))) + heard(play(17, topCymbalPhase(square))));
      }
      default:
        return 0;
    }
  }
};

}  // namespace

void plainGenerate(Chip* chip, int32_t* out, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    // Pending key changes are taken before the envelopes are clocked, so they act in this very
    // sample.
    if (chip->keysChanged) takeKeys(chip);
    const uint8_t depths = chip->registers[0][kRhythm];
    const int32_t vibrato = vibratoStep(chip->sample, depths & kVibratoDeepBit);
    for (int i = 0; i < 2 * chip->channelCount(); ++i) {
      Operator& op = chip->operators[i];
      envelopeClock(&op.envelope, chip->sample + 1);
      op.phase += op.vibrato ? phaseStep(op.fnumber, op.block, op.doubledMultiple, vibrato) : op.step;
    }
    const PlainSample sample{chip, tremoloAttenuation(chip->tremoloCounter, depths & kTremoloDeepBit), noiseBit(chip->noise)};
    chip->noise = noiseNext(chip->noise);
    int32_t sums[2] = {0, 0};
    for (int c = 0; c < chip->channelCount(); ++c) {
      if (chip->channels[c].form == kPairedAway) continue;
      const int32_t value = sample.channelSample(c);
      // Bit 0 of outputs feeds sums[0] and bit 1 sums[1], so 3 feeds both; a chip with one output
      // plays sums[0] alone.
      for (int side = 0; side < 2; ++side)
        if ((chip->channels[c].outputs >> side) & 1) sums[side] += value;
    }
    if (sample.opl3()) {
      *out++ = clamp16(sums[0]);
      *out++ = clamp16(sums[1]);
    } else {
      *out++ = dacWord(sums[0]);
    }
    ++chip->sample;
    chip->tremoloCounter = (chip->tremoloCounter + 1) % kTremoloPeriod;
    advanceTimer(chip, 1);
  }
}

// EXPECT rather than ASSERT lets one call report several differences, and the loops cover the
// whole arrays, whatever the variant's channel count.
void expectSameState(const Chip& a, const Chip& b) {
  for (int i = 0; i < kOperators; ++i) {
    const Operator &x = a.operators[i], &y = b.operators[i];
    EXPECT_EQ(x.phase, y.phase) << "operator " << i;
    EXPECT_EQ(x.envelope.level, y.envelope.level) << "operator " << i;
    EXPECT_EQ(x.envelope.stage, y.envelope.stage) << "operator " << i;
    EXPECT_EQ(x.keyed, y.keyed) << "operator " << i;
  }
  for (int c = 0; c < kChannels; ++c) {
    EXPECT_EQ(a.channels[c].history[0], b.channels[c].history[0]) << "channel " << c;
    EXPECT_EQ(a.channels[c].history[1], b.channels[c].history[1]) << "channel " << c;
  }
  EXPECT_EQ(a.sample, b.sample);
  EXPECT_EQ(a.tremoloCounter, b.tremoloCounter);
  EXPECT_EQ(a.noise, b.noise);
  EXPECT_EQ(a.timer1, b.timer1);
  EXPECT_EQ(a.csmKeyOn, b.csmKeyOn);
}
