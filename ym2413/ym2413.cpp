// The OPLL, one native sample at a time.
#include "ym2413/ym2413.h"

#include <cstring>

#include "ym2413/tables.h"

namespace ym2413 {

namespace {

constexpr int kMaxLevel = 1023;
constexpr int kSilentLevel = 0x380;  // an envelope above this outputs nothing
constexpr int kDampEnd = 512;
constexpr int kDampRate = 48;
constexpr int kSustainOnReleaseRate = 20;
constexpr int kPercussiveReleaseRate = 28;
constexpr uint32_t kAmPeriod = 13440;

struct Params {
  int am, vib, egSustained, ksr, mul;
  int ksl, halfSine, feedback;
  int ar, dr, sl, rr;
  int baseAttenuation;
  int fnum, block, sus;
};

int clampRate(int r) { return r > 63 ? 63 : r; }

int stepSize(int rate, uint32_t c) {
  if (rate < 4) return 0;
  if (rate < 48) {
    int shift = 11 - (rate >> 2);
    if (c & ((1u << shift) - 1)) return 0;
    return kEnvelopeSlowPattern[rate & 3][(c >> shift) & 7];
  }
  if (rate < 60) return kEnvelopeFastSteps[rate - 48][c & 7];
  return 8;
}

int operatorOutput(int phaseIndex, bool halfSine, int attenuation) {
  int logSine;
  bool negative;
  if (halfSine && (phaseIndex & 512)) {
    logSine = kWaveTables.logSine[0];
    negative = false;
  } else {
    int q = phaseIndex & 255;
    if (phaseIndex & 256) q = 255 - q;
    logSine = kWaveTables.logSine[q];
    negative = (phaseIndex & 512) != 0;
  }
  int a = logSine + 4 * attenuation;
  int shift = a >> 8;
  if (shift >= 13) return 0;
  int magnitude = ((kWaveTables.exponent[255 - (a & 255)] + 1024) * 4) >> shift;
  return negative ? -magnitude : magnitude;
}

}  // namespace

void Ym2413::reset() {
  std::memset(registers_, 0, sizeof registers_);
  for (Operator& op : operators_) op = Operator{0, kMaxLevel, EnvelopeState::release, false, 0, 0};
  envelopeCounter_ = 0;
  amCounter_ = 0;
  vibratoCounter_ = 0;
  noise_ = 1;
}

void Ym2413::write(uint32_t bank, uint32_t reg, uint8_t data) {
  if (bank != 0 || reg >= kRegisters) return;
  registers_[reg] = data;
}

void Ym2413::generate(int32_t* out, int frames) {
  for (int i = 0; i < frames; ++i) sample(&out[2 * i], &out[2 * i + 1]);
}

void Ym2413::sample(int32_t* melodyOut, int32_t* rhythmOut) {
  const uint8_t* regs = registers_;
  const bool rhythm = (regs[0x0E] & 0x20) != 0;
  const uint32_t c = ++envelopeCounter_;
  const uint32_t amC = amCounter_;
  const int amValue = int(amC < 6720 ? amC : 13503 - amC) >> 7;
  const int pm = kVibratoSteps[(vibratoCounter_ >> 10) & 7];
  const int noiseBit = (noise_ >> 22) & 1;
  {
    uint32_t b = noise_;
    uint32_t fresh = ((b >> 22) ^ (b >> 8) ^ (b >> 7) ^ b) & 1;
    noise_ = ((b << 1) | fresh) & 0x7FFFFF;
  }

  int attenuation[kOperators];
  bool halfSine[kOperators];
  int feedback[kChannels];
  for (int ch = 0; ch < kChannels; ++ch) {
    const bool drum = rhythm && ch >= 6;
    const uint8_t* inst;
    if (drum) {
      inst = kRhythmRom[ch - 6].bytes;
    } else {
      int n = regs[0x30 + ch] >> 4;
      inst = n ? kMelodyRom[n - 1].bytes : regs;
    }
    const int fnum = regs[0x10 + ch] | ((regs[0x20 + ch] & 1) << 8);
    const int block = (regs[0x20 + ch] >> 1) & 7;
    const int sus = (regs[0x20 + ch] >> 5) & 1;
    const bool chanKey = (regs[0x20 + ch] & 0x10) != 0;
    const int keyCode = 2 * block + (fnum >> 8);
    int kslBase = kKeyScaleLevel[fnum >> 5] - 8 * (7 - block);
    if (kslBase < 0) kslBase = 0;
    feedback[ch] = inst[3] & 7;
    for (int o = 0; o < 2; ++o) {
      Operator& op = operators_[2 * ch + o];
      const uint8_t flags = inst[o];
      const int am = flags >> 7, vib = (flags >> 6) & 1, sustained = (flags >> 5) & 1, ksr = (flags >> 4) & 1;
      const int mul = flags & 15;
      const int ksl = (o == 0 ? inst[2] : inst[3]) >> 6;
      halfSine[2 * ch + o] = ((inst[3] >> (3 + o)) & 1) != 0;
      const int ar = inst[4 + o] >> 4, dr = inst[4 + o] & 15;
      const int sl = inst[6 + o] >> 4, rr = inst[6 + o] & 15;
      int base;
      if (o == 0 && !(drum && ch != 6)) {
        base = (inst[2] & 63) * 8;
      } else if (!drum || ch == 6) {
        base = (regs[0x30 + ch] & 15) * 32;
      } else {
        base = (o == 0 ? regs[0x30 + ch] >> 4 : regs[0x30 + ch] & 15) * 32;
      }
      bool key = chanKey;
      if (drum) {
        static const int kDrumBit[3][2] = {{4, 4}, {0, 3}, {2, 1}};
        key = key || ((regs[0x0E] >> kDrumBit[ch - 6][o]) & 1);
      }
      const int ksv = ksr ? keyCode : keyCode >> 2;
      auto rate = [&](int r) { return r ? clampRate(4 * r + ksv) : 0; };
      const int slTarget = (sl == 15 ? 31 : sl) * 32;

      // Key events.
      if (key && !op.keyed) {
        if (op.level < kDampEnd) {
          op.state = EnvelopeState::damp;
        } else {
          op.state = EnvelopeState::attack;
          op.phase = 0;
          if (rate(ar) >= 62) op.level = 0;
        }
      } else if (!key && op.keyed) {
        op.state = EnvelopeState::release;
      }
      op.keyed = key;

      // Envelope.
      if (op.state == EnvelopeState::attack && op.level == 0) op.state = EnvelopeState::decay;
      if (op.state == EnvelopeState::decay && op.level >= slTarget) op.state = EnvelopeState::sustain;
      int r6 = 0;
      switch (op.state) {
        case EnvelopeState::damp: r6 = kDampRate; break;
        case EnvelopeState::attack: r6 = rate(ar); break;
        case EnvelopeState::decay: r6 = rate(dr); break;
        case EnvelopeState::sustain: r6 = sustained ? 0 : rate(rr); break;
        case EnvelopeState::release:
          r6 = sus ? kSustainOnReleaseRate : sustained ? rate(rr) : kPercussiveReleaseRate;
          break;
      }
      const int size = stepSize(r6, c);
      if (op.state == EnvelopeState::attack) {
        if (r6 < 62 && size) op.level += (~op.level * size) >> 4;
      } else if (size) {
        op.level += size;
        if (op.level > kMaxLevel) op.level = kMaxLevel;
      }
      if (op.state == EnvelopeState::damp && op.level >= kDampEnd) {
        op.state = EnvelopeState::attack;
        op.phase = 0;
        if (rate(ar) >= 62) op.level = 0;
      }

      // Phase.
      int f12 = fnum * 8;
      if (vib) f12 = (f12 + ((pm * ((fnum >> 6) & 7)) >> 1)) & 0xFFF;
      const uint32_t step = ((uint32_t(f12 << block) >> 2) * kDoubledMultiple[mul]) >> 1;
      op.phase += step;

      int total = op.level + (am ? amValue : 0) + base + (ksl ? kslBase << ksl : 0);
      if (total > kMaxLevel) total = kMaxLevel;
      attenuation[2 * ch + o] = op.level > kSilentLevel ? -1 : total;
    }
  }

  auto output = [&](int index, int phaseIndex) {
    return attenuation[index] < 0 ? 0 : operatorOutput(phaseIndex & 1023, halfSine[index], attenuation[index]);
  };
  auto index = [&](int index) { return int(operators_[index].phase >> 10) & 1023; };

  int melody = 0;
  const int melodyChannels = rhythm ? 6 : kChannels;
  for (int ch = 0; ch < melodyChannels; ++ch) {
    Operator& mod = operators_[2 * ch];
    Operator& car = operators_[2 * ch + 1];
    const int fb = feedback[ch];
    const int selfMod = fb ? (mod.output + mod.previousOutput) >> (10 - fb) : 0;
    const int carrierInput = mod.output >> 1;
    mod.previousOutput = mod.output;
    mod.output = output(2 * ch, index(2 * ch) + selfMod);
    car.output = output(2 * ch + 1, index(2 * ch + 1) + carrierInput);
    melody += car.output >> 5;
  }
  int rhythmSum = 0;
  if (rhythm) {
    // Bass drum: its carrier takes the modulator's output of this very sample.
    Operator& bdMod = operators_[12];
    Operator& bdCar = operators_[13];
    const int fb = feedback[6];
    const int selfMod = fb ? (bdMod.output + bdMod.previousOutput) >> (10 - fb) : 0;
    bdMod.previousOutput = bdMod.output;
    bdMod.output = output(12, index(12) + selfMod);
    bdCar.output = output(13, index(13) + (bdMod.output >> 1));
    const int h = index(14), cy = index(17);
    const int ps = (((h >> 2) ^ (h >> 7)) | (h >> 3) | ((cy >> 5) ^ (cy >> 3))) & 1;
    const int h8 = (h >> 8) & 1;
    const int hh = output(14, 512 * ps + (noiseBit == ps ? 0xD0 : 0x34)) >> 5;
    const int sd = output(15, (256 << h8) ^ (256 * noiseBit)) >> 5;
    const int tom = output(16, index(16)) >> 5;
    const int cym = output(17, 256 + 512 * ps) >> 5;
    auto limit = [](int v) { return v < -257 ? -257 : v > 256 ? 256 : v; };
    rhythmSum = 2 * (bdCar.output >> 5) + 2 * limit(hh + sd) + 2 * limit(tom + cym);
  }
  *melodyOut = melody * 128 / 9;
  *rhythmOut = rhythmSum * 128 / 9;

  amCounter_ = amC + 1 == kAmPeriod ? 0 : amC + 1;
  ++vibratoCounter_;
}

}  // namespace ym2413
