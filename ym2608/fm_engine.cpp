// FM engine: register decoding, the per-sample order of work and the algorithms.
//
// Timers, status flags, interrupts and CSM key-on are not modelled: the module never reads the
// chip and plays no logs that depend on them, so 0x24-0x26 and the timer bits of 0x27 are ignored,
// and the CSM setting of 0x27 acts as channel 3's special mode without the timer's key-ons.
#include "ym2608/fm_engine.h"

#include <cstring>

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
      ch->leftMask = leftEnableField(data) ? -1 : 0;
      ch->rightMask = rightEnableField(data) ? -1 : 0;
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
template <bool Tremolo>
inline int32_t attenuation(const FmOperator& op, uint32_t tremolo) {
  if (!Tremolo) return op.attenuationBase;
  return op.attenuationBase + static_cast<int32_t>(op.amEnabled ? tremolo : 0);
}

inline int32_t computeOperator(const FmOperatorTables& tables, const FmOperator& op, int32_t att,
                               int32_t modulation) {
  return operatorOutput(tables, ((op.phase >> kPhaseWordSineShift) + static_cast<uint32_t>(modulation)) & 1023, att);
}

// How op1 feeds back on itself, worked out once per block: the sum of its last two outputs,
// shifted right by `shift`, masked by `mask` (0 where feedback is off).
struct Feedback {
  int32_t shift, mask;
};
inline Feedback channelFeedback(const FmChannel& ch) {
  return {10 - ch.feedback, ch.feedback ? -1 : 0};
}

// One sample of one channel: the carriers' halved outputs, summed. The algorithm is a template
// argument so that its connections fold into the code, and so is whether the tremolo can reach
// any operator; op1's last two outputs come in and go out through `history` (newest first).
template <int Algorithm, bool Tremolo>
inline int32_t channelSample(const FmOperatorTables& tables, const FmChannel& ch, uint32_t rawTremolo,
                             Feedback selfFeedback, int32_t history[2]) {
  constexpr Connections c = kAlgorithms[Algorithm];
  uint32_t tremolo = rawTremolo >> ch.amShift;
  const FmOperator* op = ch.op;
  int32_t feedback = ((history[0] + history[1]) >> selfFeedback.shift) & selfFeedback.mask;
  int32_t out1 = computeOperator(tables, op[0], attenuation<Tremolo>(op[0], tremolo), feedback);
  history[1] = history[0];
  history[0] = out1;
  int32_t out2 = computeOperator(tables, op[1], attenuation<Tremolo>(op[1], tremolo), (out1 & c.op1ToOp2) >> 1);
  int32_t out3 = computeOperator(tables, op[2], attenuation<Tremolo>(op[2], tremolo),
                                 ((out1 & c.op1ToOp3) + (out2 & c.op2ToOp3)) >> 1);
  int32_t out4 = computeOperator(tables, op[3], attenuation<Tremolo>(op[3], tremolo),
                                 ((out1 & c.op1ToOp4) + (out2 & c.op2ToOp4) + (out3 & c.op3ToOp4)) >> 1);
  return ((out1 >> 1) & c.carrier[0]) + ((out2 >> 1) & c.carrier[1]) +
         ((out3 >> 1) & c.carrier[2]) + ((out4 >> 1) & c.carrier[3]);
}

// What the shared clocks do on each sample of a block.
struct BlockClocks {
  static constexpr int kSamples = 256;
  EnvelopeClock envelope[kSamples / 3 + 1];
  int firstTick;                // the sample of envelope[0]; the next ones follow every 3 samples
  uint8_t lfoCounter[kSamples];
  uint8_t tremolo[kSamples];    // raw tremolo attenuation
  bool vibratoMoved[kSamples];  // the LFO's vibrato position changed on this sample
};

// The per-sample bookkeeping of a channel's operators: SSG-type envelope, envelope tick, phase.
// `vibrato` and `ssgEnvelopes` say whether the channel has vibrato and whether any operator runs
// an SSG-type envelope; neither changes within a block.
// `tick` is the envelope clock when an envelope tick falls on this sample, else null.
inline void stepOperators(FmChannel* ch, const BlockClocks& clocks, int n, const EnvelopeClock* tick, bool vibrato,
                          bool ssgEnvelopes) {
  if (vibrato && clocks.vibratoMoved[n]) updateChannelVibrato(ch, clocks.lfoCounter[n]);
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
  explicit EnvelopeTicks(const BlockClocks& clocks) : next_(clocks.envelope), nextSample_(clocks.firstTick) {}
  // The clock of the tick on sample n, or null; n counts up from 0 by one.
  const EnvelopeClock* at(int n) {
    if (n != nextSample_) return nullptr;
    nextSample_ += 3;
    return next_++;
  }

 private:
  const EnvelopeClock* next_;
  int nextSample_;
};

bool anySsgEnvelope(const FmChannel& ch) {
  for (const FmOperator& op : ch.op) {
    if (ssgEnvelopeOn(op.ssgMode)) return true;
  }
  return false;
}

// The feedback history stays in locals and the output pointer is restricted, so that the
// stores of the output do not force the channel's state to be read back on every sample.
// `Extras` says whether the channel has vibrato or an SSG-type envelope: most channels have
// neither, and their sample loop then tests for neither.
template <int Algorithm, bool Tremolo, bool Extras>
void runSamples(const FmOperatorTables& tables, FmChannel* __restrict ch, const BlockClocks& clocks, int run,
                int32_t leftMask, int32_t rightMask, int32_t* __restrict out, bool vibrato, bool ssgEnvelopes) {
  int32_t history[2] = {ch->feedbackHistory[0], ch->feedbackHistory[1]};
  const Feedback feedback = channelFeedback(*ch);
  EnvelopeTicks ticks(clocks);
  for (int n = 0; n < run; ++n) {
    stepOperators(ch, clocks, n, ticks.at(n), Extras && vibrato, Extras && ssgEnvelopes);
    int32_t sample = channelSample<Algorithm, Tremolo>(tables, *ch, clocks.tremolo[n], feedback, history);
    out[2 * n] += sample & leftMask;
    out[2 * n + 1] += sample & rightMask;
  }
  ch->feedbackHistory[0] = history[0];
  ch->feedbackHistory[1] = history[1];
}

template <int Algorithm, bool Tremolo>
void runChannel(const FmOperatorTables& tables, FmChannel* ch, const BlockClocks& clocks, int run,
                int32_t leftMask, int32_t rightMask, int32_t* out) {
  bool vibrato = ch->pmSensitivity != 0, ssgEnvelopes = anySsgEnvelope(*ch);
  if (vibrato || ssgEnvelopes)
    runSamples<Algorithm, Tremolo, true>(tables, ch, clocks, run, leftMask, rightMask, out, vibrato, ssgEnvelopes);
  else
    runSamples<Algorithm, Tremolo, false>(tables, ch, clocks, run, leftMask, rightMask, out, false, false);
}

using ChannelRunner = void (*)(const FmOperatorTables&, FmChannel*, const BlockClocks&, int, int32_t,
                               int32_t, int32_t*);
// By whether the tremolo can reach an operator, then by algorithm.
constexpr ChannelRunner kChannelRunners[2][8] = {
    {runChannel<0, false>, runChannel<1, false>, runChannel<2, false>, runChannel<3, false>, runChannel<4, false>,
     runChannel<5, false>, runChannel<6, false>, runChannel<7, false>},
    {runChannel<0, true>, runChannel<1, true>, runChannel<2, true>, runChannel<3, true>, runChannel<4, true>,
     runChannel<5, true>, runChannel<6, true>, runChannel<7, true>}};

// Whether the tremolo can change any operator's attenuation: some operator takes it, and the
// channel's AMS lets any of it through (AMS 0 shifts the whole depth out).
bool tremoloReaches(const FmChannel& ch) {
  if ((kLfoTremoloPeak >> ch.amShift) == 0) return false;
  for (const FmOperator& op : ch.op) {
    if (op.amEnabled) return true;
  }
  return false;
}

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
    for (int n = 0; n < run; ++n) stepOperators(ch, clocks, n, ticks.at(n), vibrato, false);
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
    ch->leftMask = ch->rightMask = -1;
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
  for (int done = 0; done < count;) {
    int run = count - done < BlockClocks::kSamples ? count - done : BlockClocks::kSamples;
    // The envelope ticks on every third sample: the first after the divider's remaining count.
    int firstTick = 2 - static_cast<int>(fm->envelopeDivider), ticks = 0;
    clocks.firstTick = firstTick < run ? firstTick : BlockClocks::kSamples;
    for (int n = firstTick; n < run; n += 3) clocks.envelope[ticks++] = envelopeClock(++fm->envelopeCounter);
    fm->envelopeDivider = (fm->envelopeDivider + static_cast<uint32_t>(run)) % 3;
    if (fm->lfo.enabled) {
      for (int n = 0; n < run; ++n) {
        clocks.vibratoMoved[n] = lfoAdvance(&fm->lfo);
        clocks.lfoCounter[n] = fm->lfo.counter;
        clocks.tremolo[n] = static_cast<uint8_t>(lfoTremolo(fm->lfo.counter));
      }
    } else {  // a disabled LFO stands still
      std::memset(clocks.vibratoMoved, 0, sizeof clocks.vibratoMoved);
      std::memset(clocks.lfoCounter, fm->lfo.counter, sizeof clocks.lfoCounter);
      std::memset(clocks.tremolo, static_cast<int>(lfoTremolo(fm->lfo.counter)), sizeof clocks.tremolo);
    }
    for (int index = 0; index < 6; ++index) {
      FmChannel* ch = &fm->channel[index];
      if (channelSilentForBlock(*ch)) {
        runSilentChannel(ch, clocks, run);
        continue;
      }
      bool audible = index < 3 || fm->sixChannels;
      kChannelRunners[tremoloReaches(*ch)][ch->algorithm](tables, ch, clocks, run, audible ? ch->leftMask : 0,
                                      audible ? ch->rightMask : 0, stereo + 2 * done);
    }
    done += run;
  }
}

}  // namespace ym2608
