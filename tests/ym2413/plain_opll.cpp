// The plain OPLL model (see the header): one sample at a time, from the registers.
#include "plain_opll.h"

#include <cstring>

#include "fm/envelope_steps.h"
#include "fm/rom_tables.h"
#include "ym2413/tables.h"

namespace plain_opll {

using namespace ym2413;

namespace {

// Rates run from 0 to 63. Below 48 the step comes only when the counter's low bits are all zero:
// rate 20 gives shift 6, so one pattern entry every 64 samples, picked by the next three counter
// bits.
int rateStep(int rate, uint32_t counter) {
  if (rate < 4) return 0;
  if (rate < 48) {
    const int shift = 11 - (rate >> 2);
    if (counter & ((1u << shift) - 1)) return 0;
    return fm::kEnvelopeSlowPattern[rate & 3][(counter >> shift) & 7];
  }
  if (rate < 60) return fm::kEnvelopeFastSteps[rate - 48][counter & 7];
  return 8;
}

// Attenuation is added to the log sine and the sum turned back through the exponent table. The
// sum's high bits count halvings, so 64 units of attenuation add 256 and halve the magnitude.
int waveOutput(uint32_t phase, bool halfSine, int attenuation) {
  const fm::RomTables& tables = fm::romTables();
  int logSine;
  bool negative;
  if (halfSine && (phase & 512)) {
    logSine = tables.logSine[0];
    negative = false;
  } else {
    // The second quarter reads the table backwards: phase 256 takes entry 255 and phase 511 entry
    // 0.
    const int quarter = (phase & 256) ? 255 - (phase & 255) : phase & 255;
    logSine = tables.logSine[quarter];
    negative = (phase & 512) != 0;
  }
  const int value = logSine + 4 * attenuation;
  if ((value >> 8) >= 13) return 0;
  const int magnitude = ((tables.exponent[255 - (value & 255)] + 1024) * 4) >> (value >> 8);
  return negative ? -magnitude : magnitude;
}

int limitPair(int sum) { return sum < -257 ? -257 : sum > 256 ? 256 : sum; }

}  // namespace

void PlainOpll::reset() {
  std::memset(registers_, 0, sizeof registers_);
  // Level 1023 is the quietest, so the first key-on finds it past 512 and attacks without a damp.
  for (Operator& op : operators_) op = Operator{0, 1023, State::release, false, 0, 0, 0, false};
  envelopeCounter_ = amCounter_ = vibratoCounter_ = 0;
  // The feedback is a pure XOR, so a register started at zero would stay zero.
  noise_ = 1;
  std::memset(wentOff_, 0, sizeof wentOff_);
  std::memset(wentOn_, 0, sizeof wentOn_);
}

// In rhythm mode a drum sounds from its own bit in 0x0E or from its channel's key bit. Both bass
// drum operators share bit 4; the other four have a bit each.
bool PlainOpll::key(int op) const {
  const int ch = op / 2;
  if (registers_[0x20 + ch] & 0x10) return true;
  if (!(registers_[0x0E] & 0x20) || ch < 6) return false;
  const int bits[3][2] = {{4, 4}, {0, 3}, {2, 1}};
  return (registers_[0x0E] >> bits[ch - 6][op & 1]) & 1;
}

// Every write may move keys: what each operator's key did since the last sample is kept.
void PlainOpll::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0 || reg >= 0x40) return;
  registers_[reg] = data;
  for (int op = 0; op < 18; ++op) {
    // The comparison is with the key as the last sample saw it, and the flags pile up until
    // operatorSample clears them, so off and on again between two samples is not lost.
    if (operators_[op].keyed && !key(op)) wentOff_[op] = true;
    if (!operators_[op].keyed && key(op)) wentOn_[op] = true;
  }
}

void PlainOpll::generate(int32_t* out, int frames) {
  for (int i = 0; i < frames; ++i) sample(&out[2 * i], &out[2 * i + 1]);
}

// One operator's key, envelope and phase for this sample, and its attenuation for the output.
void PlainOpll::operatorSample(int ch, int slot, int pm, int am, uint32_t counter) {
  const uint8_t* regs = registers_;
  const bool rhythm = regs[0x0E] & 0x20;
  const bool drum = rhythm && ch >= 6;
  const int number = regs[0x30 + ch] >> 4;
  // Instrument 0 reads the patch straight from registers 0 to 7, so the ROM index is one less than
  // the number.
  const uint8_t* inst = drum ? kRhythmRom[ch - 6].bytes : number ? kMelodyRom[number - 1].bytes : regs;
  const int fnum = regs[0x10 + ch] | (regs[0x20 + ch] & 1) << 8;
  const int block = (regs[0x20 + ch] >> 1) & 7;
  const bool sus = regs[0x20 + ch] & 0x20;
  const int keyCode = 2 * block + (fnum >> 8);
  const uint8_t flags = inst[slot];
  const bool amOn = flags & 0x80, vibOn = flags & 0x40, sustained = flags & 0x20;
  const int keyScale = (flags & 0x10) ? keyCode : keyCode >> 2;
  // Rate 0 stays 0 whatever the key scaling, while others are capped: 15 with a scale of 5 gives
  // 65, held to 63.
  auto rate = [&](int r) { return r == 0 ? 0 : 4 * r + keyScale > 63 ? 63 : 4 * r + keyScale; };
  const int ar = inst[4 + slot] >> 4, dr = inst[4 + slot] & 15;
  const int sl = inst[6 + slot] >> 4, rr = inst[6 + slot] & 15;
  const int sustainLevel = (sl == 15 ? 31 : sl) * 32;

  const int index = 2 * ch + slot;
  const bool keyNow = key(index);
  Operator& op = operators_[index];
  auto startAttack = [&] {
    op.state = State::attack;
    op.phase = 0;
    // The attack step further down leaves the level alone at these rates, so it has to be zeroed
    // here.
    if (rate(ar) >= 62) op.level = 0;
  };
  auto keyOn = [&] {
    // A note still louder than level 512 is damped first and keeps its phase until startAttack
    // runs.
    if (op.level < 512) {
      op.state = State::damp;
    } else {
      startAttack();
    }
  };
  if (keyNow && (!op.keyed || wentOff_[index])) {
    keyOn();  // after a release, when the key went off and on again
  } else if (!keyNow && op.keyed) {
    op.state = State::release;
  } else if (!keyNow && wentOn_[index]) {
    keyOn();
    // keyOn may have zeroed the phase and level, which remain, but the release replaces whatever
    // state it chose.
    op.state = State::release;
  }
  wentOff_[index] = wentOn_[index] = false;
  op.keyed = keyNow;

  // Both tests use the level left by the previous sample, and attack can pass through decay to
  // sustain at once when the sustain level is 0.
  if (op.state == State::attack && op.level == 0) op.state = State::decay;
  if (op.state == State::decay && op.level >= sustainLevel) op.state = State::sustain;
  int r = 0;
  switch (op.state) {
    case State::damp: r = 48; break;
    case State::attack: r = rate(ar); break;
    case State::decay: r = rate(dr); break;
    case State::sustain: r = sustained ? 0 : rate(rr); break;
    case State::release: r = sus ? 20 : sustained ? rate(rr) : 28; break;
  }
  const int size = rateStep(r, counter);
  if (op.state == State::attack) {
    // The step shrinks as the level nears 0: from 1000 with size 1, -1001 >> 4 is -63, giving 937.
    // At 0 it would go to -1, which the earlier move to decay prevents.
    if (r < 62 && size) op.level += (~op.level * size) >> 4;
  } else {
    op.level += size;
    if (op.level > 1023) op.level = 1023;
    if (op.state == State::damp && op.level >= 512) startAttack();
  }

  int f12 = fnum * 8;
  if (vibOn) f12 = (f12 + ((pm * ((fnum >> 6) & 7)) >> 1)) & 0xFFF;
  static const int kMultiple[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
  // The multiples are stored doubled so that entry 0 can mean one half. F-number 256, block 4 and
  // entry 1 add 8192, or 8 of the 1024 wave steps per sample.
  op.phase += (((uint32_t(f12) << block) >> 2) * kMultiple[flags & 15]) >> 1;

  int base;
  if (slot == 1) {
    base = (regs[0x30 + ch] & 15) * 32;
  } else if (drum && ch > 6) {
    // The modulator slots of channels 7 and 8 are drums of their own, so the instrument nibble
    // serves as their volume.
    base = (regs[0x30 + ch] >> 4) * 32;
  } else {
    base = (inst[2] & 63) * 8;
  }
  const int ksl = inst[2 + slot] >> 6;
  int kslBase = kKeyScaleLevel[fnum >> 5] - 8 * (7 - block);
  if (kslBase < 0) kslBase = 0;
  int total = op.level + (amOn ? am : 0) + base + (ksl ? kslBase << ksl : 0);
  if (total > 1023) total = 1023;
  // Silence depends on the envelope alone; a total pushed past 0x380 by volume or key scaling
  // still goes through waveOutput.
  op.attenuation = op.level > 0x380 ? -1 : total;
  op.halfSine = (inst[3] >> (3 + slot)) & 1;
}

int PlainOpll::output(int index, uint32_t phase) const {
  const Operator& op = operators_[index];
  return op.attenuation < 0 ? 0 : waveOutput(phase & 1023, op.halfSine, op.attenuation);
}

void PlainOpll::sample(int32_t* melodyOut, int32_t* rhythmOut) {
  const bool rhythm = registers_[0x0E] & 0x20;
  const uint32_t counter = ++envelopeCounter_;
  // A triangle from 0 up to 52 and back: counts 6719 and 6720 both give 52, and 13439 gives 0.
  const int am = int(amCounter_ < 6720 ? amCounter_ : 13503 - amCounter_) >> 7;
  const int pm = kVibratoSteps[(vibratoCounter_ >> 10) & 7];
  const int noise = (noise_ >> 22) & 1;
  noise_ = ((noise_ << 1) | (((noise_ >> 22) ^ (noise_ >> 8) ^ (noise_ >> 7) ^ noise_) & 1)) & 0x7FFFFF;
  // All operators advance before any output is computed, because the drums mix phases of operators
  // 14 and 17.
  for (int ch = 0; ch < 9; ++ch)
    for (int slot = 0; slot < 2; ++slot) operatorSample(ch, slot, pm, am, counter);

  auto index = [&](int i) { return operators_[i].phase >> 10; };
  auto modulator = [&](int ch) {
    Operator& mod = operators_[2 * ch];
    const int fb = registers_[0x0E] & 0x20 && ch >= 6 ? kRhythmRom[ch - 6].bytes[3] & 7
                   : (registers_[0x30 + ch] >> 4) ? kMelodyRom[(registers_[0x30 + ch] >> 4) - 1].bytes[3] & 7
                                                  : registers_[3] & 7;
    // Feedback uses the sum of the last two outputs, shifted by 9 at setting 1 and by 3 at setting
    // 7.
    const int self = fb ? (mod.output + mod.previousOutput) >> (10 - fb) : 0;
    mod.previousOutput = mod.output;
    mod.output = output(2 * ch, index(2 * ch) + self);
  };
  int melody = 0;
  for (int ch = 0; ch < (rhythm ? 6 : 9); ++ch) {
    // This must be read before modulator(ch) overwrites it. The bass drum below does the opposite
    // and takes the current sample's modulator output.
    const int input = operators_[2 * ch].output >> 1;  // the previous sample's
    modulator(ch);
    melody += output(2 * ch + 1, index(2 * ch + 1) + input) >> 5;
  }
  int drums = 0;
  if (rhythm) {
    modulator(6);
    const int bass = output(13, index(13) + (operators_[12].output >> 1)) >> 5;
    const uint32_t h = index(14) & 1023, c = index(17) & 1023;
    // One bit from the two phases picks the half of the wave for both high hat and cymbal; noise
    // then moves only the high hat, as between 0x34 and 0xD0 when ps is 0.
    const int ps = (((h >> 2) ^ (h >> 7)) | (h >> 3) | ((c >> 5) ^ (c >> 3))) & 1;
    const int hh = output(14, 512 * ps + (noise == ps ? 0xD0 : 0x34)) >> 5;
    const int sd = output(15, (256 << ((h >> 8) & 1)) ^ (256 * noise)) >> 5;
    const int tom = output(16, index(16)) >> 5;
    const int cym = output(17, 256 + 512 * ps) >> 5;
    // Each pair is limited before doubling, and the bass drum stays outside the limit.
    drums = 2 * bass + 2 * limitPair(hh + sd) + 2 * limitPair(tom + cym);
  }
  *melodyOut = melody * 128 / 9;
  *rhythmOut = drums * 128 / 9;
  amCounter_ = amCounter_ + 1 == 13440 ? 0 : amCounter_ + 1;
  ++vibratoCounter_;
}

}  // namespace plain_opll
