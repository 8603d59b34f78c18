// Channel connections through a block, the chip's differences made at compile time: the OPL and
// OPL2 halve every heard operator and let the carrier hear the modulator of the sample before;
// the OPL3 hears full operators, this sample's modulator, and has 4-operator channels. The
// two-operator channels run three side by side straight into the output sums; a channel of
// another form (4 operators, drums) runs alone into a row of values that goes to the outputs it
// reaches. The sums go to the chip's output format.
#include "opl/channels.h"

#include "opl/operator_tables.h"
#include "opl/output.h"
#include "opl/rhythm.h"

namespace opl {

namespace {

// One operator in a block: its waveform, its inputs and the level table.
struct BlockOperator {
  const uint16_t* wave;
  const OperatorRows* rows;
  const int16_t* levels;

  int32_t play(int n, int32_t modulation) const {
    return playAt(n, (rows->phase[n] + static_cast<uint32_t>(modulation)) & 1023);
  }
  int32_t playAt(int n, uint32_t drumPhase) const {
    return operatorLevel(levels, wave[drumPhase], rows->attenuation[n]);
  }
};

// The first operator's last two outputs, which its feedback (and the OPL2's carrier) read. The
// feedback input is their sum shifted right by 10 - FB; without feedback the mask makes it 0.
struct Feedback {
  int32_t last, before;
  int shift;
  int32_t mask;

  static Feedback of(const Channel& channel) {
    return {channel.history[0], channel.history[1], channel.feedbackShift ? channel.feedbackShift : 9,
            channel.feedbackShift ? -1 : 0};
  }
  int32_t input() const { return ((last + before) >> shift) & mask; }
  void add(int32_t out) {
    before = last;
    last = out;
  }
  void store(Channel* channel) const {
    channel->history[0] = last;
    channel->history[1] = before;
  }
};

template <bool kOpl3>
struct Mixer {
  static int32_t heard(int32_t value) { return kOpl3 ? value : value >> 1; }

  static int32_t playFirst(Feedback* feedback, const BlockOperator& op, int n) {
    const int32_t out = op.play(n, feedback->input());
    feedback->add(out);
    return out;
  }

  // A two-operator channel as the group loop reads it: its connection and outputs as masks, so
  // that one loop without branches serves every channel.
  struct TwoOperatorChannel {
    Channel* channel;
    const BlockOperator* op;
    int32_t fmMask;        // all ones when the carrier hears the modulator
    int32_t additiveMask;  // all ones when the modulator is heard too
    int32_t sideMask[2];   // all ones for each output the channel reaches
  };

  static TwoOperatorChannel twoOperatorChannel(Channel* channel, const BlockOperator* op) {
    const int32_t additive = channel->additive ? -1 : 0;
    return {channel, op, ~additive, additive, {channel->outputs & 1 ? -1 : 0, channel->outputs & 2 ? -1 : 0}};
  }

  // K two-operator channels through the block side by side: their feedback loops wait on the
  // operators' table look-ups, and running several at once keeps those waits overlapped.
  template <int K>
  static void twoOperatorGroup(const TwoOperatorChannel* group, int count, int32_t (*sums)[kBlockSamples]) {
    Feedback feedback[K];
    for (int k = 0; k < K; ++k) feedback[k] = Feedback::of(*group[k].channel);
    for (int n = 0; n < count; ++n) {
      for (int k = 0; k < K; ++k) {
        const TwoOperatorChannel& g = group[k];
        const int32_t previous = feedback[k].last;
        const int32_t modulator = playFirst(&feedback[k], g.op[0], n);
        const int32_t modulation = kOpl3 ? modulator : previous;
        const int32_t value =
            heard(g.op[1].play(n, (modulation >> 1) & g.fmMask)) + (heard(modulation) & g.additiveMask);
        if (kOpl3) {
          sums[0][n] += value & g.sideMask[0];
          sums[1][n] += value & g.sideMask[1];
        } else {
          sums[0][n] += value;  // the one output
        }
      }
    }
    for (int k = 0; k < K; ++k) feedback[k].store(group[k].channel);
  }

  static void twoOperatorGroups(const TwoOperatorChannel* channels, int total, int count,
                                int32_t (*sums)[kBlockSamples]) {
    constexpr int kGroup = 3;
    int k = 0;
    for (; k + kGroup <= total; k += kGroup) twoOperatorGroup<kGroup>(channels + k, count, sums);
    if (total - k == 2) twoOperatorGroup<2>(channels + k, count, sums);
    if (total - k == 1) twoOperatorGroup<1>(channels + k, count, sums);
  }

  // Operators 1 and 2 from the first channel, 3 and 4 from the second; CNT of each picks the
  // connection.
  static void fourOperators(Channel* channel, const Channel& second, const BlockOperator* op,
                            const BlockOperator* op3, int count, int32_t* values) {
    Feedback feedback = Feedback::of(*channel);
    const int connection = (channel->additive ? 1 : 0) | (second.additive ? 2 : 0);
    for (int n = 0; n < count; ++n) {
      const int32_t out1 = playFirst(&feedback, op[0], n);
      switch (connection) {
        case 0: values[n] = op3[1].play(n, op3[0].play(n, op[1].play(n, out1 >> 1) >> 1) >> 1); break;  // 1>2>3>4
        case 1: values[n] = out1 + op3[1].play(n, op3[0].play(n, op[1].play(n, 0) >> 1) >> 1); break;   // 1+(2>3>4)
        case 2: values[n] = op[1].play(n, out1 >> 1) + op3[1].play(n, op3[0].play(n, 0) >> 1); break;   // (1>2)+(3>4)
        default: values[n] = out1 + op3[0].play(n, op[1].play(n, 0) >> 1) + op3[1].play(n, 0); break;  // 1+(2>3)+4
      }
    }
    feedback.store(channel);
  }

  // The bass drum's carrier hears this sample's modulator on every chip, and only the carrier
  // is heard; with CNT set it plays unmodulated. Every drum counts twice.
  static void bassDrum(Channel* channel, const BlockOperator* op, int count, int32_t* values) {
    Feedback feedback = Feedback::of(*channel);
    for (int n = 0; n < count; ++n) {
      const int32_t modulator = playFirst(&feedback, op[0], n);
      values[n] = 2 * heard(op[1].play(n, channel->additive ? 0 : modulator >> 1));
    }
    feedback.store(channel);
  }

  // Channel 8's high hat (its modulator) and snare drum (its carrier).
  static void hatAndSnare(const BlockOperator* op, const BlockInputs& inputs, int count, int32_t* values) {
    for (int n = 0; n < count; ++n) {
      const uint32_t hat = inputs.op[14].phase[n], noise = inputs.noise[n];
      const uint32_t square = drumSquare(hat, inputs.op[17].phase[n]);
      values[n] = 2 * (heard(op[14].playAt(n, highHatPhase(square, noise))) +
                       heard(op[15].playAt(n, snareDrumPhase(hat, noise))));
    }
  }

  // Channel 9's tom-tom (its modulator, on its own phase) and top cymbal (its carrier).
  static void tomAndCymbal(const BlockOperator* op, const BlockInputs& inputs, int count, int32_t* values) {
    for (int n = 0; n < count; ++n) {
      const uint32_t square = drumSquare(inputs.op[14].phase[n], inputs.op[17].phase[n]);
      values[n] = 2 * (heard(op[16].play(n, 0)) + heard(op[17].playAt(n, topCymbalPhase(square))));
    }
  }

  // The samples of a channel of another form into `values`; false for the two-operator channels,
  // made in groups, and the second channel of a pair, which makes none of its own.
  static bool channelRun(Chip* chip, int c, const BlockOperator* ops, const BlockInputs& inputs, int count,
                         int32_t* values) {
    Channel* channel = &chip->channels[c];
    switch (channel->form) {
      case kFourOperators:
        fourOperators(channel, chip->channels[c + 3], &ops[2 * c], &ops[2 * c + 6], count, values);
        return true;
      case kBassDrum: bassDrum(channel, &ops[2 * c], count, values); return true;
      case kHatAndSnare: hatAndSnare(ops, inputs, count, values); return true;
      case kTomAndCymbal: tomAndCymbal(ops, inputs, count, values); return true;
      default: return false;
    }
  }

  static void mix(Chip* chip, const BlockInputs& inputs, int count, int32_t* out) {
    const OperatorTables& tables = operatorTables();
    BlockOperator ops[kOperators];
    const int channels = chip->channelCount();
    for (int i = 0; i < 2 * channels; ++i)
      ops[i] = {tables.wave[chip->operators[i].wave], &inputs.op[i], tables.signedLevel};
    int32_t sums[2][kBlockSamples] = {};
    TwoOperatorChannel twoOperatorChannels[kChannels];
    int twoOperatorCount = 0;
    for (int c = 0; c < channels; ++c) {
      if (chip->channels[c].form == kTwoOperators)
        twoOperatorChannels[twoOperatorCount++] = twoOperatorChannel(&chip->channels[c], &ops[2 * c]);
    }
    twoOperatorGroups(twoOperatorChannels, twoOperatorCount, count, sums);
    int32_t values[kBlockSamples];
    for (int c = 0; c < channels; ++c) {
      if (!channelRun(chip, c, ops, inputs, count, values)) continue;
      for (int side = 0; side < outputsPerFrame(chip->variant); ++side) {
        if (!((chip->channels[c].outputs >> side) & 1)) continue;
        for (int n = 0; n < count; ++n) sums[side][n] += values[n];
      }
    }
    for (int n = 0; n < count; ++n) {
      if (kOpl3) {
        *out++ = clamp16(sums[0][n]);
        *out++ = clamp16(sums[1][n]);
      } else {
        *out++ = dacWord(sums[0][n]);
      }
    }
  }
};

}  // namespace

void mixBlock(Chip* chip, const BlockInputs& inputs, int count, int32_t* out) {
  if (chip->variant == Variant::Opl3)
    Mixer<true>::mix(chip, inputs, count, out);
  else
    Mixer<false>::mix(chip, inputs, count, out);
}

}  // namespace opl
