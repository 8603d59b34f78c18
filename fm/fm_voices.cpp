// The sample loop of FM channels (see the header).
#include "fm/fm_voices.h"

#include <array>
#include <cstring>
#include <utility>

#include "fm/fm_chip_output.h"
#include "fm/fm_levels.h"
#include "fm/fm_registers.h"
#include "fm/phase.h"

namespace fm {

namespace {

typedef uint16_t SineLanes __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a lane's low half is its first 16-bit element");

// The channel's values through its slot into its side's sum, in one pass over the block.
template <class Output>
void finishVoice(const Voice& voice, const VoiceState& state, int run) {
  addToSum(voice.sums, voice.side, voice.samples, run, [](int32_t value) { return Output::slot(value); });
  FmChannel* ch = voice.channel;
  for (int k = 0; k < 4; ++k) ch->op[k].phase = state.phase[k];
  ch->feedbackHistory[0] = state.history[0];
  ch->feedbackHistory[1] = state.history[1];
}

template <int Algorithm, class Output>
[[gnu::always_inline]] inline void voiceSample(const FmOperatorTables& tables, VoiceState& state,
                                               const uint32_t (*__restrict levels)[kFmBlockSamples],
                                               int32_t* __restrict samples, int n) {
  state.phase += state.increment;
  const SineLanes lanes = reinterpret_cast<SineLanes>(state.phase >> kPhaseWordSineShift);
  const uint32_t sine[4] = {lanes[0], lanes[2], lanes[4], lanes[6]};
  const uint32_t attenuation[4] = {levels[0][n], levels[1][n], levels[2][n], levels[3][n]};
  samples[n] = channelSample<Algorithm, Output>(tables, sine, attenuation, state.feedback, state.history);
}

// Runs `Count` voices through the block with `sample(n)`, their states in `states`, in stretches
// between the samples where the vibrato moves or an SSG-type envelope restarts a phase: the new
// increments, and the phases from 0, take effect on that sample.
template <class Output, int Count, typename Sample>
inline void runStretches(Voice* voices, VoiceState (&states)[Count], const BlockClocks& clocks, int run,
                         Sample sample) {
  bool vibrato = false;
  for (int i = 0; i < Count; ++i) vibrato = vibrato || voices[i].channel->pmSensitivity != 0;
  const int moves = vibrato ? clocks.vibratoMoveCount : 0;
  int restart[Count] = {};
  for (int n = 0, move = 0;;) {
    int end = move < moves ? clocks.vibratoMoves[move] : run;
    for (int i = 0; i < Count; ++i) {
      const PhaseRestarts& restarts = voices[i].restarts;
      if (restart[i] < restarts.count && restarts.sample[restart[i]] < end) end = restarts.sample[restart[i]];
    }
    for (; n < end; ++n) sample(n);
    if (end == run) break;
    if (move < moves && clocks.vibratoMoves[move] == end) {
      ++move;
      for (int i = 0; i < Count; ++i) {
        FmChannel* ch = voices[i].channel;
        if (ch->pmSensitivity == 0) continue;
        clocks.moveVibrato(ch, clocks.vibrato[end]);
        for (int k = 0; k < 4; ++k) states[i].increment[k] = ch->op[k].increment;
      }
    }
    for (int i = 0; i < Count; ++i) {
      const PhaseRestarts& restarts = voices[i].restarts;
      if (restart[i] == restarts.count || restarts.sample[restart[i]] != end) continue;
      const unsigned operators = restarts.operators[restart[i]++];
      for (int k = 0; k < 4; ++k) {
        if (operators >> k & 1) states[i].phase[k] = 0;
      }
    }
  }
  for (int i = 0; i < Count; ++i) finishVoice<Output>(voices[i], states[i], run);
}

// Op1's feedback makes each sample of a channel wait for the one before, through two table
// reads; two channels in one loop let the processor work on both chains at once.
template <class Output, int First, int Second>
void runVoicePair(const FmOperatorTables& tables, Voice* voices, const BlockClocks& clocks, int run) {
  VoiceState states[2] = {voices[0].state, voices[1].state};
  const uint32_t(*__restrict firstLevels)[kFmBlockSamples] = voices[0].levels;
  const uint32_t(*__restrict secondLevels)[kFmBlockSamples] = voices[1].levels;
  int32_t* __restrict firstSamples = voices[0].samples;
  int32_t* __restrict secondSamples = voices[1].samples;
  runStretches<Output>(voices, states, clocks, run, [&](int n) {
    voiceSample<First, Output>(tables, states[0], firstLevels, firstSamples, n);
    voiceSample<Second, Output>(tables, states[1], secondLevels, secondSamples, n);
  });
}

template <class Output, int Algorithm>
void runVoice(const FmOperatorTables& tables, Voice* voice, const BlockClocks& clocks, int run) {
  VoiceState states[1] = {voice->state};
  const uint32_t(*__restrict levels)[kFmBlockSamples] = voice->levels;
  int32_t* __restrict samples = voice->samples;
  runStretches<Output>(voice, states, clocks, run,
               [&](int n) { voiceSample<Algorithm, Output>(tables, states[0], levels, samples, n); });
}

using VoiceRunner = void (*)(const FmOperatorTables&, Voice*, const BlockClocks&, int);

template <class Output, int First, int... Second>
constexpr std::array<VoiceRunner, 8> voicePairRow(std::integer_sequence<int, Second...>) {
  return {runVoicePair<Output, First, Second>...};
}
template <class Output, int... First>
constexpr std::array<std::array<VoiceRunner, 8>, 8> voicePairTable(std::integer_sequence<int, First...>) {
  return {voicePairRow<Output, First>(std::make_integer_sequence<int, 8>())...};
}
template <class Output, int... Algorithm>
constexpr std::array<VoiceRunner, 8> voiceTable(std::integer_sequence<int, Algorithm...>) {
  return {runVoice<Output, Algorithm>...};
}

// The runners of one chip's voices: by the two channels' algorithms, and by one's.
template <class Output>
struct VoiceRunners {
  static constexpr std::array<std::array<VoiceRunner, 8>, 8> pairs =
      voicePairTable<Output>(std::make_integer_sequence<int, 8>());
  static constexpr std::array<VoiceRunner, 8> single = voiceTable<Output>(std::make_integer_sequence<int, 8>());
};

// An operator's largest output through the block, in 9 bits (rounded away from 0), from the
// least attenuation its envelope gives it (the tremolo only adds): the sine's peak, where the
// log-sine is 0 and the exponent table's index is the level row's entry itself.
int32_t peakInNineBits(const FmOperatorTables& tables, uint32_t least) { return (tables.signedPower[least] + 31) >> 5; }

}  // namespace

void startVoice(const FmOperatorTables& tables, Voice* voice, FmChannel* ch, FmChannelLevels* levels,
                const BlockClocks& clocks, int run, PanSums* sums, Side side, bool peaks) {
  voice->channel = ch;
  voice->levels = levels->bySample;
  // AMS 0 shifts the whole tremolo out: its operators' rows stay as the envelope leaves them
  // (and may stay held).
  const bool tremolo = ch->amShift < kTremoloOffShift;
  const Connections& connections = kAlgorithms[ch->algorithm];
  voice->carrierPeaks = 0;
  // One carrier alone cannot reach a clamp; op2 carries in every algorithm with more than one.
  const bool severalCarriers = peaks && connections.carrier[1];
  // The operators whose phases the SSG-type envelopes restart, by sample; the phases are taken as
  // the block begins, before those envelopes' cycles restart them.
  uint8_t restarts[BlockClocks::kSamples];
  bool anySsgEnvelope = false;
  for (int k = 0; k < 4; ++k) {
    FmOperator* op = &ch->op[k];
    voice->state.phase[k] = op->phase;
    voice->state.increment[k] = op->increment;
    uint32_t* row = levels->bySample[k];
    uint32_t least;
    if (ssgEnvelopeOn(op->ssgMode)) {
      if (!anySsgEnvelope) std::memset(restarts, 0, sizeof restarts);
      anySsgEnvelope = true;
      least = ssgEnvelopeLevels(op, clocks, run, row, &levels->held[k], restarts, 1u << k);
    } else {
      least = envelopeLevels(op, clocks, run, row, &levels->held[k]);
    }
    if (severalCarriers && connections.carrier[k]) voice->carrierPeaks += peakInNineBits(tables, least);
    if (tremolo && op->amEnabled) addTremolo(clocks, ch->amShift, run, row, &levels->held[k]);
  }
  voice->restarts.count = 0;
  for (int n = 0; anySsgEnvelope && n < run; ++n) {
    if (restarts[n] == 0) continue;
    voice->restarts.sample[voice->restarts.count] = static_cast<uint8_t>(n);
    voice->restarts.operators[voice->restarts.count++] = restarts[n];
  }
  voice->state.history[0] = ch->feedbackHistory[0];
  voice->state.history[1] = ch->feedbackHistory[1];
  voice->state.feedback = channelFeedback(*ch);
  voice->sums = sums;
  voice->side = side;
}

// Voices that cannot reach the chip's clamp run without it, a pair only when both are.
template <class Output>
void runVoices(const FmOperatorTables& tables, Voice* voices, int count, const BlockClocks& clocks, int run) {
  using WithinRange = typename Output::WithinRange;
  const auto within = [](const Voice& voice) { return voice.carrierPeaks <= Output::kClampFrom; };
  int paired = 0;
  for (; paired + 1 < count; paired += 2) {
    const int first = voices[paired].channel->algorithm, second = voices[paired + 1].channel->algorithm;
    if (within(voices[paired]) && within(voices[paired + 1]))
      VoiceRunners<WithinRange>::pairs[first][second](tables, &voices[paired], clocks, run);
    else
      VoiceRunners<Output>::pairs[first][second](tables, &voices[paired], clocks, run);
  }
  if (paired == count) return;
  const int algorithm = voices[paired].channel->algorithm;
  if (within(voices[paired]))
    VoiceRunners<WithinRange>::single[algorithm](tables, &voices[paired], clocks, run);
  else
    VoiceRunners<Output>::single[algorithm](tables, &voices[paired], clocks, run);
}

template void runVoices<OpnaOutput>(const FmOperatorTables&, Voice*, int, const BlockClocks&, int);
template void runVoices<Opn2Output>(const FmOperatorTables&, Voice*, int, const BlockClocks&, int);
template void runVoices<OpmOutput>(const FmOperatorTables&, Voice*, int, const BlockClocks&, int);

}  // namespace fm
