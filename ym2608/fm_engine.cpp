// FM engine: register decoding, the per-sample order of work and the algorithms.
//
// Timers, status flags, interrupts and CSM key-on are not modelled: the module never reads the
// chip and plays no logs that depend on them, so 0x24-0x26 and the timer bits of 0x27 are ignored,
// and the CSM setting of 0x27 acts as channel 3's special mode without the timer's key-ons.
#include "ym2608/fm_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "ym2608/envelope.h"
#include "ym2608/phase.h"
#include "ym2608/registers.h"

namespace ym2608 {

namespace {

// Which operator outputs feed which operator (-1 = connected), and which are carriers, by
// algorithm. Every connection uses the current sample's output.
struct Connections {
  int32_t op1ToOp2, op1ToOp3, op2ToOp3, op1ToOp4, op2ToOp4, op3ToOp4;
  int32_t carrier[4];
};
constexpr Connections kAlgorithms[8] = {
    {-1, 0, -1, 0, 0, -1, {0, 0, 0, -1}},      // 1 > 2 > 3 > 4
    {0, -1, -1, 0, 0, -1, {0, 0, 0, -1}},      // (1 + 2) > 3 > 4
    {0, 0, -1, -1, 0, -1, {0, 0, 0, -1}},      // (1 + (2 > 3)) > 4
    {-1, 0, 0, 0, -1, -1, {0, 0, 0, -1}},      // ((1 > 2) + 3) > 4
    {-1, 0, 0, 0, 0, -1, {0, -1, 0, -1}},      // (1 > 2) + (3 > 4)
    {-1, -1, 0, -1, 0, 0, {0, -1, -1, -1}},    // 1 > (2, 3, 4)
    {-1, 0, 0, 0, 0, 0, {0, -1, -1, -1}},      // (1 > 2) + 3 + 4
    {0, 0, 0, 0, 0, 0, {-1, -1, -1, -1}},      // 1 + 2 + 3 + 4
};

// Channel 3's special-mode frequency slots (0xA8 + i) of op1, op2 and op3.
const int kSpecialSlot[3] = {1, 2, 0};

void refreshIncrement(FmOperator* op, uint8_t pmSensitivity, uint8_t lfoCounter) {
  int32_t vibrato = vibratoOffset(op->fnumber, pmSensitivity, lfoCounter);
  op->increment = phaseIncrement(op->fnumber, op->block, vibrato, op->detune, op->keyCode, op->multiple)
                  << kPhaseWordShift;
}

void updateOperatorFrequency(const FmEngine& fm, FmChannel* ch, FmOperator* op) {
  op->keyCode = keyCode(op->fnumber, op->block);
  envelopeUpdateRates(op);
  refreshIncrement(op, ch->pmSensitivity, fm.lfo.counter);
}

void updateChannelFrequency(FmEngine* fm, int index) {
  FmChannel* ch = &fm->channel[index];
  for (int i = 0; i < 4; ++i) {
    FmOperator* op = &ch->op[i];
    if (index == 2 && fm->channel3Special && i < 3) {
      op->fnumber = fm->specialFnumber[kSpecialSlot[i]];
      op->block = fm->specialBlock[kSpecialSlot[i]];
    } else {
      op->fnumber = ch->fnumber;
      op->block = ch->block;
    }
    updateOperatorFrequency(*fm, ch, op);
  }
}

void updateChannelVibrato(FmChannel* ch, uint8_t lfoCounter) {
  for (FmOperator& op : ch->op) refreshIncrement(&op, ch->pmSensitivity, lfoCounter);
}

void updateVibrato(FmEngine* fm) {
  for (FmChannel& ch : fm->channel) {
    if (ch.pmSensitivity != 0) updateChannelVibrato(&ch, fm->lfo.counter);
  }
}

void writeOperator(FmEngine* fm, int index, FmOperator* op, uint32_t base, uint8_t data) {
  switch (base) {
    case 0x30:
      op->detune = detuneField(data);
      op->multiple = multipleField(data);
      updateOperatorFrequency(*fm, &fm->channel[index], op);
      break;
    case 0x40:
      op->totalLevel = totalLevelField(data) << 3;
      envelopeRefresh(op);
      break;
    case 0x50:
      op->keyScale = keyScaleField(data);
      op->attackRate = attackRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x60:
      op->amEnabled = amEnableField(data);
      op->decayRate = decayRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x70:
      op->sustainRate = sustainRateField(data);
      envelopeUpdateRates(op);
      break;
    case 0x80: {
      uint8_t sl = sustainLevelField(data);
      op->sustainLevel = 2 * (sl == 15 ? 31 : sl);
      op->releaseRate = static_cast<uint8_t>(2 * releaseRateField(data) + 1);
      envelopeUpdateRates(op);
      break;
    }
    case 0x90:
      op->ssgMode = ssgEnvelopeField(data);
      if (!ssgEnvelopeOn(op->ssgMode)) op->inverted = false;
      envelopeRefresh(op);
      break;
  }
}

void writeChannel(FmEngine* fm, bool secondBank, uint32_t reg, uint8_t data) {
  int offset = registerChannel(reg);
  if (offset < 0) return;
  int index = offset + (secondBank ? 3 : 0);
  FmChannel* ch = &fm->channel[index];
  switch (channelRegisterKind(reg)) {
    case 0xA0:  // the low byte commits the latched block and high bits
      ch->fnumber = static_cast<uint16_t>(data | fnumberHighField(fm->frequencyLatch));
      ch->block = blockField(fm->frequencyLatch);
      updateChannelFrequency(fm, index);
      break;
    case 0xA4:
      fm->frequencyLatch = data;
      break;
    case 0xA8:
      if (secondBank) break;  // the special mode exists for channel 3 only
      fm->specialFnumber[offset] = static_cast<uint16_t>(data | fnumberHighField(fm->specialLatch));
      fm->specialBlock[offset] = blockField(fm->specialLatch);
      updateChannelFrequency(fm, 2);
      break;
    case 0xAC:
      if (!secondBank) fm->specialLatch = data;
      break;
    case 0xB0:
      ch->feedback = feedbackField(data);
      ch->algorithm = algorithmField(data);
      break;
    case 0xB4:
      ch->leftOn = leftEnableField(data);
      ch->rightOn = rightEnableField(data);
      ch->amShift = kAmShifts[amSensitivityField(data)];
      ch->pmSensitivity = pmSensitivityField(data);
      updateChannelFrequency(fm, index);
      break;
  }
}

void writeKey(FmEngine* fm, uint8_t data) {
  int index = keyChannelField(data);
  if (index < 0) return;
  uint8_t keys = keyOperatorsField(data);
  for (int i = 0; i < 4; ++i) {
    FmOperator* op = &fm->channel[index].op[i];
    if (keys & (1 << i))
      envelopeKeyOn(op);
    else
      envelopeKeyOff(op);
  }
}

// Attenuation handed to the output stage: heard level, total level and tremolo. The chip caps it
// at 1023; anything from kSilentAttenuation on gives 0 either way, so the cap is left out, and
// the base is capped at kSilentAttenuation so that the sum stays within the output stage's table.
static_assert(2 * (kFmMaxLogSine + 4 * (kSilentAttenuation + static_cast<int32_t>(kLfoTremoloPeak))) + 1 <
                  2 * kFmPowerEntries,
              "the signed exponent table covers every attenuation the sample loop can make");

// How op1 feeds back on itself, worked out once per block: the sum of its last two outputs,
// shifted right by 10 - FB. The sum (at most 2 x 8168) times 2^FB, shifted right by 10, is the
// same number, and a factor of 0 turns feedback off without a test or a mask.
struct Feedback {
  int32_t factor;
};
inline Feedback channelFeedback(const FmChannel& ch) {
  return {ch.feedback ? 1 << ch.feedback : 0};
}

// An operator's output for its sine index (the top 10 bits of its phase) moved on by
// `modulation`, which wraps within the wave. Without a modulator the index is used as it is.
template <bool Modulated>
[[gnu::always_inline]] inline int32_t operatorAt(const FmOperatorTables& tables, uint32_t sine, uint32_t attenuation,
                                                 int32_t modulation) {
  return operatorOutputAt(tables, Modulated ? (sine + static_cast<uint32_t>(modulation)) & 1023 : sine, attenuation);
}

// One sample of one channel from its operators' sine indices and attenuations (as
// attenuationIndex() gives them): the carriers' halved outputs, summed. The algorithm is a
// template argument so that its connections fold into the code; op1's last two outputs come in
// and go out through `history` (newest first).
template <int Algorithm>
[[gnu::always_inline]] inline int32_t channelSample(const FmOperatorTables& tables, const uint32_t sine[4],
                                                    const uint32_t attenuation[4], Feedback selfFeedback,
                                                    int32_t history[2]) {
  constexpr Connections c = kAlgorithms[Algorithm];
  int32_t feedback = ((history[0] + history[1]) * selfFeedback.factor) >> 10;
  int32_t out1 = operatorAt<true>(tables, sine[0], attenuation[0], feedback);
  history[1] = history[0];
  history[0] = out1;
  int32_t out2 = operatorAt<c.op1ToOp2 != 0>(tables, sine[1], attenuation[1], (out1 & c.op1ToOp2) >> 1);
  int32_t out3 = operatorAt<(c.op1ToOp3 | c.op2ToOp3) != 0>(tables, sine[2], attenuation[2],
                                                            ((out1 & c.op1ToOp3) + (out2 & c.op2ToOp3)) >> 1);
  int32_t out4 = operatorAt<(c.op1ToOp4 | c.op2ToOp4 | c.op3ToOp4) != 0>(
      tables, sine[3], attenuation[3], ((out1 & c.op1ToOp4) + (out2 & c.op2ToOp4) + (out3 & c.op3ToOp4)) >> 1);
  return ((out1 >> 1) & c.carrier[0]) + ((out2 >> 1) & c.carrier[1]) +
         ((out3 >> 1) & c.carrier[2]) + ((out4 >> 1) & c.carrier[3]);
}

// What the shared clocks do on each sample of a block.
struct BlockClocks {
  static constexpr int kSamples = kFmBlockSamples;
  uint32_t firstTickNumber;        // envelope ticks since reset, counting the block's first
  int firstTick;                   // the sample of the block's first tick; the next ones follow every 3 samples
  int ticks;                       // envelope ticks in the block
  uint8_t lfoCounter[kSamples];
  uint8_t tremolo[kSamples];       // raw tremolo attenuation
  bool vibratoMoved[kSamples];     // the LFO's vibrato position changed on this sample
  uint8_t vibratoMoves[kSamples];  // the samples where it did, in order
  int vibratoMoveCount;
};

// The clock of the block's tick j.
inline EnvelopeClock tickClock(const BlockClocks& clocks, int j) {
  return envelopeClock(clocks.firstTickNumber + static_cast<uint32_t>(j));
}

// The per-sample bookkeeping of a channel's operators: vibrato, SSG-type envelope, envelope
// tick, phase. `tick` is the envelope clock when an envelope tick falls on this sample, else null.
inline void stepOperators(FmChannel* ch, const BlockClocks& clocks, int n, const EnvelopeClock* tick,
                          bool ssgEnvelopes) {
  if (ch->pmSensitivity != 0 && clocks.vibratoMoved[n]) updateChannelVibrato(ch, clocks.lfoCounter[n]);
  if (ssgEnvelopes) {
    for (FmOperator& op : ch->op) {
      if (ssgEnvelopeOn(op.ssgMode)) envelopeSsgCycle(&op);
    }
  }
  if (tick) {
    for (FmOperator& op : ch->op) envelopeTick(&op, *tick);
  }
  for (FmOperator& op : ch->op) op.phase += op.increment;
}

// Walks a block's envelope ticks sample by sample: a comparison per sample, no table.
class EnvelopeTicks {
 public:
  explicit EnvelopeTicks(const BlockClocks& clocks) : clocks_(clocks), nextSample_(clocks.firstTick) {}
  // The clock of the tick on sample n, or null; n counts up from 0 by one.
  const EnvelopeClock* at(int n) {
    if (n != nextSample_) return nullptr;
    nextSample_ += 3;
    clock_ = tickClock(clocks_, next_++);
    return &clock_;
  }

 private:
  const BlockClocks& clocks_;
  EnvelopeClock clock_;
  int next_ = 0;
  int nextSample_;
};

bool anySsgEnvelope(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (ssgEnvelopeOn(op.ssgMode)) return true;
  }
  return false;
}

// A channel with an SSG-type envelope: its cycle check can restart a phase, so envelope and
// phase step together, one sample at a time.
template <int Algorithm>
void runSsgEnvelopeSamples(const FmOperatorTables& tables, FmChannel* __restrict ch, const BlockClocks& clocks,
                           int run, int32_t* __restrict out) {
  int32_t history[2] = {ch->feedbackHistory[0], ch->feedbackHistory[1]};
  const Feedback feedback = channelFeedback(*ch);
  EnvelopeTicks ticks(clocks);
  for (int n = 0; n < run; ++n) {
    stepOperators(ch, clocks, n, ticks.at(n), true);
    const uint32_t tremolo = clocks.tremolo[n] >> ch->amShift;
    uint32_t sine[4], attenuation[4];
    for (int k = 0; k < 4; ++k) {
      const FmOperator& op = ch->op[k];
      sine[k] = op.phase >> kPhaseWordSineShift;
      attenuation[k] = attenuationIndex(op.attenuationBase + static_cast<int32_t>(op.amEnabled ? tremolo : 0));
    }
    out[n] += channelSample<Algorithm>(tables, sine, attenuation, feedback, history);
  }
  ch->feedbackHistory[0] = history[0];
  ch->feedbackHistory[1] = history[1];
}

// The first of the block's ticks from `j` on whose clock lets `rate` step, or clocks.ticks. A rate
// below 48 steps only when the counter is a multiple of 2^(11 - rate / 4) (see EnvelopeClock),
// and the counters of a block's ticks follow one another, wrapping at a multiple of that.
int nextSteppingTick(const BlockClocks& clocks, int j, uint32_t rate) {
  if (rate == 0 || j >= clocks.ticks) return clocks.ticks;
  if (rate >= 48) return j;
  const uint32_t period = 1u << (11 - rate / 4);
  const uint32_t counter = clocks.firstTickNumber + static_cast<uint32_t>(j);
  const int next = j + static_cast<int>((period - (counter & (period - 1))) & (period - 1));
  return next < clocks.ticks ? next : clocks.ticks;
}

// Sets levels [from, to) to `value`, four at a time (one vector store where the target has them):
// up to three entries past `to` are written too, which the next stretch's fill or the row's
// spare room takes, since an operator's stretches are filled in order.
typedef uint32_t FourLevels __attribute__((vector_size(16)));
inline void fillLevels(uint32_t* from, uint32_t* to, uint32_t value) {
  const FourLevels four = {value, value, value, value};
  for (uint32_t* at = from; at < to; at += 4) std::memcpy(at, &four, sizeof four);
}

// Without an SSG-type envelope an operator's envelope depends on nothing the sample loop does,
// so it runs through the block's ticks on its own, writing the attenuation each sample hears
// (as attenuationIndex() gives it): a tick takes effect on its own sample. A tick that leaves
// the level as it was leaves the state settled too (its transitions are tested before its
// step), so the ticks on which the rate in force cannot step are passed over. A level that holds
// still through the block is written to the whole block, once, and `held` remembers it.
void envelopeLevels(FmOperator* op, const BlockClocks& clocks, int run, uint32_t* levels, uint32_t* held) {
  int from = 0;
  uint32_t heard = attenuationIndex(op->attenuationBase);
  for (int j = 0; j < clocks.ticks;) {
    const int32_t level = op->level;
    envelopeTick(op, tickClock(clocks, j));
    if (op->level == level) {
      j = nextSteppingTick(clocks, j + 1, op->rate[static_cast<int>(op->state)]);
      continue;
    }
    const int tickSample = clocks.firstTick + 3 * j++;
    fillLevels(levels + from, levels + tickSample, heard);
    from = tickSample;
    heard = attenuationIndex(op->attenuationBase);
  }
  if (from > 0) {
    fillLevels(levels + from, levels + run, heard);
    *held = kFmLevelsVary;
  } else if (*held != heard) {
    std::fill(levels, levels + BlockClocks::kSamples, heard);
    *held = heard;
  }
}

void addTremolo(const BlockClocks& clocks, uint8_t amShift, int run, uint32_t* levels, uint32_t* held) {
  for (int n = 0; n < run; ++n) levels[n] += attenuationIndex(clocks.tremolo[n] >> amShift);
  *held = kFmLevelsVary;
}

// Whether the tremolo can change any operator's attenuation: some operator takes it, and the
// channel's AMS lets any of it through (AMS 0 shifts the whole depth out).
bool tremoloReaches(const FmChannel& ch) {
  if ((kLfoTremoloPeak >> ch.amShift) == 0) return false;
  for (const FmOperator& op : ch.op) {
    if (op.amEnabled) return true;
  }
  return false;
}

// A block's channel outputs summed by where they are heard, written to the stereo output once.
// The first output a sum takes is copied into it, so no sum is cleared first; a sum no channel
// reaches is not written at all, and reads as 0.
enum Side { kBothSides, kLeftSide, kRightSide, kUnheard, kSides };
struct PanSums {
  int32_t sum[kSides][BlockClocks::kSamples];
  bool written[kSides];
};
constexpr int32_t kNoOutput[BlockClocks::kSamples] = {};

Side sideOf(bool left, bool right) {
  if (left) return right ? kBothSides : kLeftSide;
  return right ? kRightSide : kUnheard;
}

// The sum for a channel that adds its output sample by sample: cleared on first use.
int32_t* sumToAddTo(PanSums* sums, Side side, int run) {
  if (!sums->written[side]) std::memset(sums->sum[side], 0, sizeof(int32_t) * static_cast<size_t>(run));
  sums->written[side] = true;
  return sums->sum[side];
}

// Adds a channel's block of output to its side's sum, or copies it into a sum not yet written.
void addToSum(PanSums* sums, Side side, const int32_t* __restrict samples, int run) {
  int32_t* __restrict sum = sums->sum[side];
  if (sums->written[side]) {
    for (int n = 0; n < run; ++n) sum[n] += samples[n];
  } else {
    std::memcpy(sum, samples, sizeof(int32_t) * static_cast<size_t>(run));
    sums->written[side] = true;
  }
}

void writePanSums(const PanSums& sums, int run, int32_t* stereo) {
  const int32_t* both = sums.written[kBothSides] ? sums.sum[kBothSides] : kNoOutput;
  const int32_t* left = sums.written[kLeftSide] ? sums.sum[kLeftSide] : kNoOutput;
  const int32_t* right = sums.written[kRightSide] ? sums.sum[kRightSide] : kNoOutput;
  for (int n = 0; n < run; ++n) {
    stereo[2 * n] = both[n] + left[n];
    stereo[2 * n + 1] = both[n] + right[n];
  }
}

// A channel without an SSG-type envelope in the sample loop. Its envelopes are worked out for the
// block first; what changes from sample to sample is a VoiceState, which the loops keep in
// locals so that the output's stores do not force it back to memory.
// The four phases step together as one vector where the target has vectors (GCC's and Clang's
// vector types, which fall back to scalar code elsewhere); the sine indices, 10 bits each, are
// then read as the low halves of the shifted lanes.
typedef uint32_t PhaseLanes __attribute__((vector_size(16)));
typedef uint16_t SineLanes __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a lane's low half is its first 16-bit element");
struct VoiceState {
  PhaseLanes phase, increment;
  int32_t history[2];
  Feedback feedback;
};
struct Voice {
  FmChannel* channel;
  VoiceState state;
  const uint32_t (*levels)[kFmLevelRow];  // by operator and sample
  int32_t samples[BlockClocks::kSamples];     // the channel's output, added to its side after the block
  PanSums* sums;
  Side side;
};

void startVoice(Voice* voice, FmChannel* ch, FmChannelLevels* levels, const BlockClocks& clocks, int run,
                PanSums* sums, Side side) {
  voice->channel = ch;
  voice->levels = levels->bySample;
  const bool tremolo = tremoloReaches(*ch);
  for (int k = 0; k < 4; ++k) {
    FmOperator* op = &ch->op[k];
    envelopeLevels(op, clocks, run, levels->bySample[k], &levels->held[k]);
    if (tremolo && op->amEnabled) addTremolo(clocks, ch->amShift, run, levels->bySample[k], &levels->held[k]);
    voice->state.phase[k] = op->phase;
    voice->state.increment[k] = op->increment;
  }
  voice->state.history[0] = ch->feedbackHistory[0];
  voice->state.history[1] = ch->feedbackHistory[1];
  voice->state.feedback = channelFeedback(*ch);
  voice->sums = sums;
  voice->side = side;
}

void finishVoice(const Voice& voice, const VoiceState& state, int run) {
  addToSum(voice.sums, voice.side, voice.samples, run);
  FmChannel* ch = voice.channel;
  for (int k = 0; k < 4; ++k) ch->op[k].phase = state.phase[k];
  ch->feedbackHistory[0] = state.history[0];
  ch->feedbackHistory[1] = state.history[1];
}

template <int Algorithm>
[[gnu::always_inline]] inline void voiceSample(const FmOperatorTables& tables, VoiceState& state,
                                               const uint32_t (*__restrict levels)[kFmLevelRow],
                                               int32_t* __restrict samples, int n) {
  state.phase += state.increment;
  const SineLanes lanes = reinterpret_cast<SineLanes>(state.phase >> kPhaseWordSineShift);
  const uint32_t sine[4] = {lanes[0], lanes[2], lanes[4], lanes[6]};
  const uint32_t attenuation[4] = {levels[0][n], levels[1][n], levels[2][n], levels[3][n]};
  samples[n] = channelSample<Algorithm>(tables, sine, attenuation, state.feedback, state.history);
}

// Runs `Count` voices through the block with `sample(n)`, their states in `states`, in stretches
// between the vibrato's moves: the new increments take effect on the sample where it moves.
template <int Count, typename Sample>
inline void runStretches(Voice* voices, VoiceState (&states)[Count], const BlockClocks& clocks, int run,
                         Sample sample) {
  bool vibrato = false;
  for (int i = 0; i < Count; ++i) vibrato = vibrato || voices[i].channel->pmSensitivity != 0;
  const int moves = vibrato ? clocks.vibratoMoveCount : 0;
  for (int n = 0, move = 0;; ++move) {
    const int end = move < moves ? clocks.vibratoMoves[move] : run;
    for (; n < end; ++n) sample(n);
    if (move >= moves) break;
    for (int i = 0; i < Count; ++i) {
      FmChannel* ch = voices[i].channel;
      if (ch->pmSensitivity == 0) continue;
      updateChannelVibrato(ch, clocks.lfoCounter[end]);
      for (int k = 0; k < 4; ++k) states[i].increment[k] = ch->op[k].increment;
    }
  }
  for (int i = 0; i < Count; ++i) finishVoice(voices[i], states[i], run);
}

// Op1's feedback makes each sample of a channel wait for the one before, through two table
// reads; two channels in one loop let the processor work on both chains at once.
template <int First, int Second>
void runVoicePair(const FmOperatorTables& tables, Voice* voices, const BlockClocks& clocks, int run) {
  VoiceState states[2] = {voices[0].state, voices[1].state};
  const uint32_t(*__restrict firstLevels)[kFmLevelRow] = voices[0].levels;
  const uint32_t(*__restrict secondLevels)[kFmLevelRow] = voices[1].levels;
  int32_t* __restrict firstSamples = voices[0].samples;
  int32_t* __restrict secondSamples = voices[1].samples;
  runStretches(voices, states, clocks, run, [&](int n) {
    voiceSample<First>(tables, states[0], firstLevels, firstSamples, n);
    voiceSample<Second>(tables, states[1], secondLevels, secondSamples, n);
  });
}

template <int Algorithm>
void runVoice(const FmOperatorTables& tables, Voice* voice, const BlockClocks& clocks, int run) {
  VoiceState states[1] = {voice->state};
  const uint32_t(*__restrict levels)[kFmLevelRow] = voice->levels;
  int32_t* __restrict samples = voice->samples;
  runStretches(voice, states, clocks, run,
               [&](int n) { voiceSample<Algorithm>(tables, states[0], levels, samples, n); });
}

using VoiceRunner = void (*)(const FmOperatorTables&, Voice*, const BlockClocks&, int);
using SsgEnvelopeRunner = void (*)(const FmOperatorTables&, FmChannel*, const BlockClocks&, int, int32_t*);

template <int First, int... Second>
constexpr std::array<VoiceRunner, 8> voicePairRow(std::integer_sequence<int, Second...>) {
  return {runVoicePair<First, Second>...};
}
template <int... First>
constexpr std::array<std::array<VoiceRunner, 8>, 8> voicePairTable(std::integer_sequence<int, First...>) {
  return {voicePairRow<First>(std::make_integer_sequence<int, 8>())...};
}
// By the two channels' algorithms.
constexpr std::array<std::array<VoiceRunner, 8>, 8> kVoicePairRunners =
    voicePairTable(std::make_integer_sequence<int, 8>());
// By algorithm.
constexpr VoiceRunner kVoiceRunners[8] = {runVoice<0>, runVoice<1>, runVoice<2>, runVoice<3>,
                                          runVoice<4>, runVoice<5>, runVoice<6>, runVoice<7>};
constexpr SsgEnvelopeRunner kSsgEnvelopeRunners[8] = {
    runSsgEnvelopeSamples<0>, runSsgEnvelopeSamples<1>, runSsgEnvelopeSamples<2>, runSsgEnvelopeSamples<3>,
    runSsgEnvelopeSamples<4>, runSsgEnvelopeSamples<5>, runSsgEnvelopeSamples<6>, runSsgEnvelopeSamples<7>};

// True when no operator of the channel can be heard before the next write: none attacks or runs
// an SSG-type envelope (the only ways a level falls), and each is already attenuated beyond
// hearing, so every output stays exactly 0.
bool channelSilentForBlock(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (op.state == EnvelopeState::attack || (ssgEnvelopeOn(op.ssgMode)) || op.attenuationBase < kSilentAttenuation)
      return false;
  }
  return true;
}

// True when every operator has released to full attenuation without an SSG-type envelope: its
// envelope ticks then change nothing until a key-on, which only a write brings.
bool channelAtRest(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (op.state != EnvelopeState::release || op.level != kMaxLevel || (op.ssgMode & 8)) return false;
  }
  return true;
}

// Moves every phase of the channel on by `samples` steps of its current increment.
void advancePhases(FmChannel* ch, int samples) {
  for (FmOperator& op : ch->op) op.phase += op.increment * static_cast<uint32_t>(samples);
}

// A silent channel keeps its envelopes and phases running; its outputs, all 0, need no work. At
// rest the envelopes are left alone and the phases move on in whole stretches of one increment:
// the block, or with vibrato the stretches between the samples where the vibrato moves (the new
// increment takes effect on that sample, as in the sample loop).
void runSilentChannel(FmChannel* ch, const BlockClocks& clocks, int run) {
  bool vibrato = ch->pmSensitivity != 0;
  if (channelAtRest(*ch)) {
    int from = 0;
    for (int n = 0; vibrato && n < run; ++n) {
      if (!clocks.vibratoMoved[n]) continue;
      advancePhases(ch, n - from);
      updateChannelVibrato(ch, clocks.lfoCounter[n]);
      from = n;
    }
    advancePhases(ch, run - from);
  } else {
    EnvelopeTicks ticks(clocks);
    for (int n = 0; n < run; ++n) stepOperators(ch, clocks, n, ticks.at(n), false);
  }
  ch->feedbackHistory[1] = run >= 2 ? 0 : ch->feedbackHistory[0];
  ch->feedbackHistory[0] = 0;
}

}  // namespace

void fmReset(FmEngine* fm) {
  fmOperatorTables();  // built here, at power-on, rather than inside the first mix
  std::memset(fm, 0, sizeof *fm);
  lfoReset(&fm->lfo);
  for (int index = 0; index < 6; ++index) {
    FmChannel* ch = &fm->channel[index];
    ch->leftOn = ch->rightOn = true;
    ch->amShift = kAmShifts[0];
    for (FmOperator& op : ch->op) {
      op.level = 1023;
      op.state = EnvelopeState::release;
      op.releaseRate = 1;
      envelopeRefresh(&op);
    }
    updateChannelFrequency(fm, index);
  }
}

void fmWrite(FmEngine* fm, uint32_t address, uint8_t data) {
  bool secondBank = inSecondBank(address);
  uint32_t reg = bankRegister(address);
  if (isOperatorRegister(reg)) {
    int offset = registerChannel(reg);
    if (offset < 0) return;
    int index = offset + (secondBank ? 3 : 0);
    writeOperator(fm, index, &fm->channel[index].op[registerOperator(reg)], operatorRegisterKind(reg), data);
    return;
  }
  if (isChannelRegister(reg)) {
    writeChannel(fm, secondBank, reg, data);
    return;
  }
  if (secondBank) return;
  switch (reg) {
    case kLfoRegister:
      lfoWrite(&fm->lfo, data);
      updateVibrato(fm);
      break;
    case kChannel3ModeRegister: {
      bool special = channel3SpecialField(data);
      if (special != fm->channel3Special) {
        fm->channel3Special = special;
        updateChannelFrequency(fm, 2);
      }
      break;
    }
    case kKeyOnRegister:
      writeKey(fm, data);
      break;
    case kSixChannelRegister:
      fm->sixChannels = sixChannelField(data);
      break;
  }
}

void fmGenerate(FmEngine* fm, int32_t* stereo, int count) {
  const FmOperatorTables& tables = fmOperatorTables();
  // The envelope clock and the LFO are shared by all channels: step them first for a block of
  // samples, then let each channel run through the block on its own.
  BlockClocks clocks;
  PanSums sums;
  Voice voices[6];
  for (int done = 0; done < count;) {
    int run = count - done < BlockClocks::kSamples ? count - done : BlockClocks::kSamples;
    // The envelope ticks on every third sample: the first after the divider's remaining count.
    const int firstTick = 2 - static_cast<int>(fm->envelopeDivider);
    clocks.firstTick = firstTick < run ? firstTick : BlockClocks::kSamples;
    clocks.ticks = firstTick < run ? (run - firstTick + 2) / 3 : 0;
    clocks.firstTickNumber = fm->envelopeCounter + 1;
    fm->envelopeCounter += static_cast<uint32_t>(clocks.ticks);
    clocks.vibratoMoveCount = 0;
    fm->envelopeDivider = (fm->envelopeDivider + static_cast<uint32_t>(run)) % 3;
    std::memset(clocks.vibratoMoved, 0, sizeof clocks.vibratoMoved);
    std::memset(clocks.lfoCounter, fm->lfo.counter, sizeof clocks.lfoCounter);
    std::memset(clocks.tremolo, static_cast<int>(lfoTremolo(fm->lfo.counter)), sizeof clocks.tremolo);
    // An enabled LFO holds its counter between steps: the samples from a step up to the next one
    // take the new value.
    for (int n = 0; fm->lfo.enabled && n < run;) {
      const uint32_t toStep = lfoSamplesToStep(fm->lfo);
      if (toStep > static_cast<uint32_t>(run - n)) {
        lfoAdvanceBy(&fm->lfo, static_cast<uint32_t>(run - n));
        break;
      }
      n += static_cast<int>(toStep) - 1;
      if (lfoAdvanceBy(&fm->lfo, toStep)) {
        clocks.vibratoMoved[n] = true;
        clocks.vibratoMoves[clocks.vibratoMoveCount++] = static_cast<uint8_t>(n);
      }
      const uint32_t held = std::min(static_cast<uint32_t>(run - n), lfoSamplesToStep(fm->lfo));
      std::memset(clocks.lfoCounter + n, fm->lfo.counter, held);
      std::memset(clocks.tremolo + n, static_cast<int>(lfoTremolo(fm->lfo.counter)), held);
      ++n;
    }
    std::memset(sums.written, 0, sizeof sums.written);
    int voiceCount = 0;
    for (int index = 0; index < 6; ++index) {
      FmChannel* ch = &fm->channel[index];
      if (channelSilentForBlock(*ch)) {
        runSilentChannel(ch, clocks, run);
        continue;
      }
      bool audible = index < 3 || fm->sixChannels;
      const Side side = sideOf(audible && ch->leftOn, audible && ch->rightOn);
      if (anySsgEnvelope(*ch))
        kSsgEnvelopeRunners[ch->algorithm](tables, ch, clocks, run, sumToAddTo(&sums, side, run));
      else
        startVoice(&voices[voiceCount++], ch, &fm->levels[index], clocks, run, &sums, side);
    }
    int paired = 0;
    for (; paired + 1 < voiceCount; paired += 2) {
      kVoicePairRunners[voices[paired].channel->algorithm][voices[paired + 1].channel->algorithm](
          tables, &voices[paired], clocks, run);
    }
    if (paired < voiceCount) kVoiceRunners[voices[paired].channel->algorithm](tables, &voices[paired], clocks, run);
    writePanSums(sums, run, stereo + 2 * done);
    done += run;
  }
}

}  // namespace ym2608
