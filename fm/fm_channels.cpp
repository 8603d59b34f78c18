// The six FM channels through one block (see the header).
#include "fm/fm_channels.h"

#include <cstring>

#include "fm/envelope.h"
#include "fm/fm_frequency.h"
#include "fm/fm_registers.h"
#include "fm/fm_sample.h"
#include "fm/fm_sides.h"
#include "fm/fm_voices.h"
#include "fm/phase.h"

namespace fm {

namespace {

// The per-sample bookkeeping of a channel's operators: vibrato, SSG-type envelope, envelope
// tick, phase. `vibratoMoved` says whether the vibrato moves on this sample; `tick` is the envelope
// clock when an envelope tick falls on it, else null.
inline void stepOperators(FmChannel* ch, const BlockClocks& clocks, int n, bool vibratoMoved,
                          const EnvelopeClock* tick, bool ssgEnvelopes) {
  if (ch->pmSensitivity != 0 && vibratoMoved) updateChannelVibrato(ch, clocks.lfoCounter[n]);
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
  VibratoMoves moves(clocks);
  for (int n = 0; n < run; ++n) {
    stepOperators(ch, clocks, n, moves.at(n), ticks.at(n), true);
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

using SsgEnvelopeRunner = void (*)(const FmOperatorTables&, FmChannel*, const BlockClocks&, int, int32_t*);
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
    if (op.state != EnvelopeState::release || op.level != kMaxLevel || ssgEnvelopeOn(op.ssgMode)) return false;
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
    for (int move = 0; vibrato && move < clocks.vibratoMoveCount; ++move) {
      const int n = clocks.vibratoMoves[move];
      advancePhases(ch, n - from);
      updateChannelVibrato(ch, clocks.lfoCounter[n]);
      from = n;
    }
    advancePhases(ch, run - from);
  } else {
    EnvelopeTicks ticks(clocks);
    VibratoMoves moves(clocks);
    for (int n = 0; n < run; ++n) stepOperators(ch, clocks, n, moves.at(n), ticks.at(n), false);
  }
  ch->feedbackHistory[1] = run >= 2 ? 0 : ch->feedbackHistory[0];
  ch->feedbackHistory[0] = 0;
}

}  // namespace

void fmRunChannels(const FmOperatorTables& tables, FmEngine* fm, const BlockClocks& clocks, int run, int32_t* stereo) {
  PanSums sums;
  Voice voices[6];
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
  runVoices(tables, voices, voiceCount, clocks, run);
  writePanSums(sums, run, stereo);
}

}  // namespace fm
