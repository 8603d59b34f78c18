// The FM channels through one block (see the header), made for each chip's Output rules
// (fm_chip_output.h).
#include "fm/fm_channels.h"

#include <climits>
#include <cstring>

#include "fm/envelope.h"
#include "fm/fm_chip_output.h"
#include "fm/fm_chips.h"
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
  if (ch->pmSensitivity != 0 && vibratoMoved) clocks.moveVibrato(ch, clocks.vibrato[n]);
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

// Whether an operator's SSG-type envelope can still move its level: not once it has released to
// 1023, where the cycle check holds the level at 1023 and the release's steps cannot move it.
bool ssgEnvelopeMoves(const FmOperator& op) {
  return ssgEnvelopeOn(op.ssgMode) && !(op.state == EnvelopeState::release && op.level == kMaxLevel);
}

// Whether a chip that leaves released channels out leaves this one out of the sample about to
// be made: its four operators in release at kReleasedLevel or more, as the sample starts.
bool channelReleased(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (op.state != EnvelopeState::release || op.level < kReleasedLevel) return false;
  }
  return true;
}

// op1's history of a sample in which the channel is left out: its last output again; of one in
// which op1 is silent: 0.
inline void shiftHistory(int32_t history[2], bool leftOut) {
  history[1] = history[0];
  if (!leftOut) history[0] = 0;
}

// The OPM's noise on op4: linear in the attenuation (at most 1023), negative while the noise bit
// is 1, silent above the chip's silentAbove level.
inline int32_t noiseOutput(const FmOperator& op, uint32_t tremolo, bool bit) {
  if (op.level > op.silentAbove) return 0;
  const int32_t sum = envelopeHeardLevel(op) + static_cast<int32_t>(op.amEnabled ? tremolo : 0) + op.totalLevel;
  const int32_t magnitude = 2 * (kMaxLevel - (sum < kMaxLevel ? sum : kMaxLevel));
  return bit ? -magnitude : magnitude;
}

// A channel stepped one sample at a time: the OPM's noise on op4, whose bit changes from sample
// to sample.
template <int Algorithm, class Output>
void runSampleBySample(const FmOperatorTables& tables, FmChannel* __restrict ch, const BlockClocks& clocks,
                       int run, int32_t* __restrict out) {
  int32_t history[2] = {ch->feedbackHistory[0], ch->feedbackHistory[1]};
  const Feedback feedback = channelFeedback(*ch);
  EnvelopeTicks ticks(clocks);
  VibratoMoves moves(clocks);
  for (int n = 0; n < run; ++n) {
    const bool leftOut = Output::kLeavesOutReleased && channelReleased(*ch);
    stepOperators(ch, clocks, n, moves.at(n), ticks.at(n), false);
    if (leftOut) {
      shiftHistory(history, true);
      continue;
    }
    const uint32_t tremolo = clocks.tremolo[n] >> ch->amShift;
    uint32_t sine[4], attenuation[4];
    for (int k = 0; k < 4; ++k) {
      const FmOperator& op = ch->op[k];
      sine[k] = op.phase >> kPhaseWordSineShift;
      attenuation[k] = attenuationIndex(op.attenuationBase + static_cast<int32_t>(op.amEnabled ? tremolo : 0));
    }
    const int32_t noise = noiseOutput(ch->op[3], tremolo, clocks.noiseBit[n]);
    out[n] += Output::slot(channelSample<Algorithm, Output, true>(tables, sine, attenuation, feedback, history, noise));
  }
  ch->feedbackHistory[0] = history[0];
  ch->feedbackHistory[1] = history[1];
}

using SampleRunner = void (*)(const FmOperatorTables&, FmChannel*, const BlockClocks&, int, int32_t*);
// By algorithm.
template <class Output>
struct SampleRunners {
  static constexpr SampleRunner byAlgorithm[8] = {
      runSampleBySample<0, Output>, runSampleBySample<1, Output>, runSampleBySample<2, Output>,
      runSampleBySample<3, Output>, runSampleBySample<4, Output>, runSampleBySample<5, Output>,
      runSampleBySample<6, Output>, runSampleBySample<7, Output>};
};

// True when no operator of the channel can be heard before the next write: none attacks or runs
// an SSG-type envelope that still moves (the only ways a level falls), and each is already
// attenuated beyond hearing, so every output stays exactly 0.
bool channelSilentForBlock(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (op.state == EnvelopeState::attack || ssgEnvelopeMoves(op) || op.attenuationBase < kSilentAttenuation)
      return false;
  }
  return true;
}

// True when every operator has released to full attenuation without an SSG-type envelope: its
// envelope ticks then change nothing until a key-on, which only a write brings. (A released SSG-type
// envelope at 1023 would rest as well; such a channel is stepped sample by sample as a quiet one,
// which the tests of the resting phases take for their twin.)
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

// A channel whose outputs need no work: silent (all 0), or replaced by the OPN2's DAC (not
// computed at all). Its envelopes and phases keep running. At rest the envelopes are left alone
// and the phases move on in whole stretches of one increment: the block, or with vibrato the
// stretches between the samples where the vibrato moves (the new increment takes effect on that
// sample, as in the sample loop). A channel at rest is left out on the chips that leave released
// channels out.
template <class Output>
void runQuietChannel(FmChannel* ch, const BlockClocks& clocks, int run, bool replaced) {
  if (channelAtRest(*ch)) {
    int from = 0;
    for (int move = 0; ch->pmSensitivity != 0 && move < clocks.vibratoMoveCount; ++move) {
      const int n = clocks.vibratoMoves[move];
      advancePhases(ch, n - from);
      clocks.moveVibrato(ch, clocks.vibrato[n]);
      from = n;
    }
    advancePhases(ch, run - from);
    const bool leftOut = replaced || Output::kLeavesOutReleased;
    if (leftOut) {
      if (run > 0) shiftHistory(ch->feedbackHistory, true);
    } else {
      ch->feedbackHistory[1] = run >= 2 ? 0 : ch->feedbackHistory[0];
      ch->feedbackHistory[0] = 0;
    }
    return;
  }
  const bool ssgEnvelopes = anySsgEnvelope(*ch);
  EnvelopeTicks ticks(clocks);
  VibratoMoves moves(clocks);
  for (int n = 0; n < run; ++n) {
    shiftHistory(ch->feedbackHistory, replaced || (Output::kLeavesOutReleased && channelReleased(*ch)));
    stepOperators(ch, clocks, n, moves.at(n), ticks.at(n), ssgEnvelopes);
  }
}

// The OPN2's DAC value in 9 bits: 2 (D - 128) plus 0x2C's bit.
int32_t dacValue(const FmEngine& fm) { return 2 * (static_cast<int32_t>(fm.dacData) - 128) + fm.dacLowBit; }

constexpr int kDacChannel = 5;
constexpr int kNoiseChannel = 7;

template <class Output>
void runChannels(const FmOperatorTables& tables, FmEngine* fm, const BlockClocks& clocks, int run, int32_t* stereo) {
  PanSums sums;
  Voice voices[kFmMostChannels];
  std::memset(sums.written, 0, sizeof sums.written);
  int voiceCount = 0;
  const int channels = fmChannelCount(fm->chip);
  for (int index = 0; index < channels; ++index) {
    FmChannel* ch = &fm->channel[index];
    const bool audible = index < 3 || fm->sixChannels;
    const Side side = sideOf(audible && ch->leftOn, audible && ch->rightOn);
    if (index == kDacChannel && fm->dacOn) {
      runQuietChannel<Output>(ch, clocks, run, true);
      addConstantToSum(&sums, side, Opn2Output::slot(dacValue(*fm)), run);
    } else if (index == kNoiseChannel && fm->noise.enabled) {
      SampleRunners<Output>::byAlgorithm[ch->algorithm](tables, ch, clocks, run, sumToAddTo(&sums, side, run));
    } else if (channelSilentForBlock(*ch)) {
      runQuietChannel<Output>(ch, clocks, run, false);
    } else {
      // A voice is never left out, but on the chips that leave released channels out its samples
      // while released are the same: every operator at 896 or more in release (where no SSG-type
      // envelope inverts the level) is silent, and so was op1 on the sample before (its level
      // reached 896 on that sample's own step, or a key-off released it there without moving
      // its heard level), so its history holds 0 either way.
      startVoice(tables, &voices[voiceCount++], ch, &fm->levels[index], clocks, run, &sums, side,
                 Output::kClampFrom != INT32_MAX);
    }
  }
  runVoices<Output>(tables, voices, voiceCount, clocks, run);
  writePanSums(sums, run, Output::kSilence, stereo);
}

}  // namespace

void fmRunChannels(const FmOperatorTables& tables, FmEngine* fm, const BlockClocks& clocks, int run, int32_t* stereo) {
  switch (fm->chip) {
    case FmChip::opna:
      runChannels<OpnaOutput>(tables, fm, clocks, run, stereo);
      return;
    case FmChip::opn2:
      runChannels<Opn2Output>(tables, fm, clocks, run, stereo);
      return;
    case FmChip::opm:
      runChannels<OpmOutput>(tables, fm, clocks, run, stereo);
      return;
  }
}

}  // namespace fm
