// The OPM's register programs: the bytes read as writes to its global, channel and operator
// registers and runs of samples, weighted towards what moves the sound (key on and off, key
// codes, total levels, rates, connections, the LFO's frequency, depths and waveforms, the
// noise, timer A with CSM).
#include "program_bytes.h"

namespace fm_model {

namespace {

// What one selector byte can choose: a run of samples, or one kind of register write. Each write
// takes its operands from the bytes that follow, so the kinds differ in how much of the program
// they use up.
enum class Action : uint8_t {
  run, key, keyCode, keyFraction, totalLevel, attack, decay, secondDecay, release, detune, connection,
  sensitivity, lfo, noise, timer, anyRegister, voice,
};

struct WeightedAction {
  Action action;
  int weight;
};
// The weights are shares of the 256 selector values and add up to 238. They must stay within 256,
// or the last entries could no longer be picked in full. Changing a weight or the order gives
// existing programs another meaning.
constexpr WeightedAction kActions[] = {
    {Action::run, 48},         {Action::key, 36},         {Action::keyCode, 20},     {Action::keyFraction, 6},
    {Action::totalLevel, 20},  {Action::attack, 12},      {Action::decay, 10},       {Action::secondDecay, 8},
    {Action::release, 12},     {Action::detune, 8},       {Action::connection, 10},  {Action::sensitivity, 6},
    {Action::lfo, 10},         {Action::noise, 6},        {Action::timer, 4},        {Action::anyRegister, 10},
    {Action::voice, 12},
};

// Walks the table, taking off each weight until the rest falls inside an entry. Selector 100
// leaves 52 after run and 16 after key, which is below 20, so it picks keyCode.
Action actionOf(uint8_t selector) {
  int left = selector;
  for (const WeightedAction& entry : kActions) {
    if (left < entry.weight) return entry.action;
    left -= entry.weight;
  }
  // Selectors 238 to 255 lie past the table and also run samples, which makes 66 of 256 in all.
  return Action::run;
}

// An operator register of any of the 32 slots.
uint32_t slotAddress(uint32_t base, uint8_t pick) { return base + (pick & 31u); }

// The outputs on both sides, mostly.
uint8_t connection(uint8_t value) { return (value & 0x01) ? value : uint8_t(value | 0xC0); }

// Sets all four operators of one channel, 8 registers apart, then its channel registers, using 37
// bytes. A program that ends midway fills the rest with zero bytes.
void writeVoice(FastEnginePair* pair, ProgramBytes* bytes) {
  const uint32_t channel = bytes->next() & 7;
  for (uint32_t group = 0; group < 32; group += 8) {
    const uint32_t slot = channel + group;
    pair->write(0x40 + slot, bytes->next() & 0x7F);
    pair->write(0x60 + slot, totalLevel(bytes->next(), bytes->next()));
    pair->write(0x80 + slot, attackRate(bytes->next(), bytes->next()));
    pair->write(0xA0 + slot, bytes->next());
    pair->write(0xC0 + slot, bytes->next());
    pair->write(0xE0 + slot, bytes->next());
  }
  pair->write(0x20 + channel, connection(bytes->next()));
  pair->write(0x28 + channel, bytes->next());
  pair->write(0x30 + channel, bytes->next());
  pair->write(0x38 + channel, bytes->next());
  // Keys on all four operators, last, so that the note starts with the whole voice in place.
  pair->write(0x08, uint8_t(0x78 | channel));
}

void writeAction(FastEnginePair* pair, Action action, ProgramBytes* bytes) {
  switch (action) {
    // Bits 6-3 switch the operators and bits 2-0 name the channel, so the same action also keys
    // off.
    case Action::key: pair->write(0x08, bytes->next() & 0x7F); break;
    case Action::keyCode: {
      const uint32_t channel = bytes->next() & 7;
      pair->write(0x28 + channel, bytes->next());
      pair->write(0x30 + channel, bytes->next());
      break;
    }
    case Action::keyFraction: pair->write(0x30 + (bytes->next() & 7u), bytes->next()); break;
    case Action::totalLevel: {
      const uint8_t pick = bytes->next();
      pair->write(slotAddress(0x60, pick), totalLevel(bytes->next(), bytes->next()));
      break;
    }
    case Action::attack: {
      const uint8_t pick = bytes->next();
      pair->write(slotAddress(0x80, pick), attackRate(bytes->next(), bytes->next()));
      break;
    }
    case Action::decay: pair->write(slotAddress(0xA0, bytes->next()), bytes->next()); break;
    case Action::secondDecay: pair->write(slotAddress(0xC0, bytes->next()), bytes->next()); break;
    case Action::release: pair->write(slotAddress(0xE0, bytes->next()), bytes->next()); break;
    case Action::detune: pair->write(slotAddress(0x40, bytes->next()), bytes->next()); break;
    case Action::connection: pair->write(0x20 + (bytes->next() & 7u), connection(bytes->next())); break;
    case Action::sensitivity: pair->write(0x38 + (bytes->next() & 7u), bytes->next()); break;
    case Action::lfo: {
      static const uint32_t kLfoRegisters[4] = {0x18, 0x19, 0x1B, 0x01};
      // Bits 1-0 pick the register; for 0x01, bits 5-4 must both be 0 for the reset bit to pass.
      // Pick 0x03 lets it through, 0x13 writes 0.
      const uint8_t pick = bytes->next();
      const uint32_t reg = kLfoRegisters[pick & 3];
      // The reset bit held only now and then, and briefly.
      pair->write(reg, reg == 0x01 ? uint8_t(bytes->next() & ((pick & 0x30) ? 0 : 2)) : bytes->next());
      break;
    }
    case Action::noise: pair->write(0x0F, bytes->next()); break;
    case Action::timer: {
      // Short periods now and then, so that CSM keys the channels often.
      const uint8_t pick = bytes->next();
      pair->write(0x10, (pick & 1) ? uint8_t(0xF0 | bytes->next()) : bytes->next());
      pair->write(0x11, bytes->next());
      // Bit 1 of the pick turns CSM on and bit 2 stops timer A: pick 2 writes 0x81, pick 6 writes
      // 0x80.
      pair->write(0x14, uint8_t((pick & 2 ? 0x80 : 0) | (pick & 4 ? 0 : 1)));
      break;
    }
    case Action::anyRegister: {
      const uint8_t reg = bytes->next();
      pair->write(reg, bytes->next());
      break;
    }
    case Action::voice: writeVoice(pair, bytes); break;
    case Action::run: break;
  }
}

}  // namespace

// False only when a run reports a difference; an empty program or a spent budget gives true. The
// loop's budget check also keeps the subtraction in runSamples from wrapping.
bool runOpmProgram(FastEnginePair* pair, ProgramBytes* program, uint64_t sampleBudget) {
  while (!program->done() && pair->samples() < sampleBudget) {
    const Action action = actionOf(program->next());
    if (action != Action::run)
      writeAction(pair, action, program);
    else if (!runSamples(pair, program, sampleBudget))
      return false;
  }
  return true;
}

}  // namespace fm_model
