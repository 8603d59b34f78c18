// Register programs for the differential tests (see the header).
#include "register_program.h"

#include <random>

#include "program_bytes.h"

namespace fm_model {

namespace {

// Reads a byte string as register writes and sample runs for a pair of engines. runRegisterProgram
// wraps the bytes in one cursor and picks the OPM or the OPN route; on the latter runOpnProgram
// takes a selector byte, actionOf looks it up in the chip's weight table, and either writeAction
// draws further bytes for its writes or runSamples runs the pair and reports a difference. All
// steps share the cursor, so one next() more or fewer in an action changes how the bytes after it
// are read.
enum class Action : uint8_t {
  run, key, frequency, frequencyHalf, specialFrequency, totalLevel, attack, decay, sustainRate, release,
  ssgEnvelope, multiple, algorithm, stereo, lfo, channel3Mode, sixChannels, anyRegister, voice,
  dac, timer,
};

// An action's share of the 256 selector values.
struct WeightedAction {
  Action action;
  // A table's weights must add up to 256, as both do now: with less, the leftover selectors mean
  // run; with more, the last entries lose values.
  int weight;
};
// The OPNA's: timer A is never run, as its fast engine leaves CSM's key-ons out.
constexpr WeightedAction kOpnaActions[] = {
    {Action::run, 48},           {Action::key, 36},         {Action::frequency, 20},
    {Action::frequencyHalf, 4},  {Action::specialFrequency, 8}, {Action::totalLevel, 20},
    {Action::attack, 12},        {Action::decay, 10},       {Action::sustainRate, 8},
    {Action::release, 12},       {Action::ssgEnvelope, 10}, {Action::multiple, 8},
    {Action::algorithm, 10},     {Action::stereo, 8},       {Action::lfo, 8},
    {Action::channel3Mode, 6},   {Action::sixChannels, 3},  {Action::anyRegister, 13},
    {Action::voice, 12},
};
// The OPN2's: the DAC and timer A with CSM in place of the six-channel bit it lacks.
constexpr WeightedAction kOpn2Actions[] = {
    {Action::run, 48},           {Action::key, 34},         {Action::frequency, 20},
    {Action::frequencyHalf, 4},  {Action::specialFrequency, 8}, {Action::totalLevel, 20},
    {Action::attack, 12},        {Action::decay, 10},       {Action::sustainRate, 8},
    {Action::release, 12},       {Action::ssgEnvelope, 10}, {Action::multiple, 8},
    {Action::algorithm, 8},      {Action::stereo, 8},       {Action::lfo, 8},
    {Action::channel3Mode, 4},   {Action::dac, 6},          {Action::timer, 3},
    {Action::anyRegister, 13},   {Action::voice, 12},
};

// Walks the table, taking each weight off the selector until the rest falls inside an entry.
// Selector 50 on the OPNA's table: 50 is not below run's 48, the 2 left is below key's 36, so it
// is a key action.
template <size_t Count>
Action actionOf(const WeightedAction (&actions)[Count], uint8_t selector) {
  int left = selector;
  for (const WeightedAction& entry : actions) {
    if (left < entry.weight) return entry.action;
    left -= entry.weight;
  }
  return Action::run;
}

// The first-bank or second-bank address of a channel register for channel `channel` (0-5).
uint32_t channelAddress(uint32_t base, int channel) {
  return (channel >= 3 ? 0x100u : 0u) + base + uint32_t(channel % 3);
}

// An operator register from one byte: the channel (now and then the offset 3 that selects
// nothing), the slot and the bank.
uint32_t operatorAddress(uint32_t base, uint8_t pick) {
  // Low bits of 3 become offset 0 unless bit 6 is set too, so offset 3 comes up for 1 pick in 8.
  // With base 0x40, pick 0x07 gives 0x44 and pick 0xC7 gives 0x147.
  const uint32_t offset = (pick & 3) == 3 ? ((pick & 0x40) ? 3u : 0u) : pick & 3u;
  return ((pick & 0x80) ? 0x100u : 0u) + base + 4u * ((pick >> 2) & 3) + offset;
}

// A whole audible voice on one channel, keyed on.
void writeVoice(FastEnginePair* pair, ProgramBytes* bytes) {
  const int channel = bytes->next() % 6;
  const uint32_t bank = channel >= 3 ? 0x100 : 0;
  const uint32_t offset = uint32_t(channel % 3);
  for (uint32_t slot = 0; slot < 16; slot += 4) {
    const uint32_t at = bank + offset + slot;
    pair->write(at + 0x30, bytes->next() & 0x7F);
    pair->write(at + 0x40, totalLevel(bytes->next(), bytes->next()));
    pair->write(at + 0x50, attackRate(bytes->next(), bytes->next()));
    pair->write(at + 0x60, bytes->next());
    pair->write(at + 0x70, bytes->next() & 0x1F);
    pair->write(at + 0x80, bytes->next());
  }
  pair->write(channelAddress(0xB0, channel), bytes->next() & 0x3F);
  pair->write(channelAddress(0xB4, channel), bytes->next() | 0xC0);
  // The high byte goes first: it is only latched, and the write to 0xA0 commits the pair.
  pair->write(channelAddress(0xA4, channel), bytes->next() & 0x3F);
  pair->write(channelAddress(0xA0, channel), bytes->next());
  // Last, so that the key-on finds the voice complete. The key register's channel codes skip 3, so
  // channel 4 is written as 5 and the value is 0xF5.
  pair->write(0x28, uint8_t(0xF0 | (channel < 3 ? channel : channel + 1)));
}

void writeAction(FastEnginePair* pair, Action action, ProgramBytes* bytes, bool runsTimer) {
  switch (action) {
    case Action::key: {
      const uint8_t channel = bytes->next() & 7;  // 3 and 7 select nothing
      pair->write(0x28, uint8_t((bytes->next() & 0xF0) | channel));
      break;
    }
    case Action::frequency: {
      const int channel = bytes->next() % 6;
      pair->write(channelAddress(0xA4, channel), bytes->next() & 0x3F);
      pair->write(channelAddress(0xA0, channel), bytes->next());
      break;
    }
    case Action::frequencyHalf: {  // one byte of the pair alone: the latch as it stands commits
      const uint8_t pick = bytes->next();
      pair->write(channelAddress((pick & 0x80) ? 0xA4 : 0xA0, pick % 6), bytes->next());
      break;
    }
    case Action::specialFrequency: {
      const uint32_t slot = bytes->next() % 3;
      pair->write(0xAC + slot, bytes->next() & 0x3F);
      pair->write(0xA8 + slot, bytes->next());
      break;
    }
    case Action::totalLevel: {
      const uint8_t pick = bytes->next();
      pair->write(operatorAddress(0x40, pick), totalLevel(bytes->next(), bytes->next()));
      break;
    }
    case Action::attack: {
      const uint8_t pick = bytes->next();
      pair->write(operatorAddress(0x50, pick), attackRate(bytes->next(), bytes->next()));
      break;
    }
    case Action::decay: pair->write(operatorAddress(0x60, bytes->next()), bytes->next()); break;
    case Action::sustainRate: pair->write(operatorAddress(0x70, bytes->next()), bytes->next()); break;
    case Action::release: pair->write(operatorAddress(0x80, bytes->next()), bytes->next()); break;
    case Action::ssgEnvelope: {
      const uint8_t pick = bytes->next();
      const uint8_t value = bytes->next();
      // Bit 3 enables the envelope. It is forced on for values below 0x80 and left as it comes
      // above: 0x05 writes 13, 0x85 writes 5, which is off.
      pair->write(operatorAddress(0x90, pick), (value & 0x80) ? value & 15 : 8 | (value & 7));
      break;
    }
    case Action::multiple: pair->write(operatorAddress(0x30, bytes->next()), bytes->next()); break;
    case Action::algorithm: pair->write(channelAddress(0xB0, bytes->next() % 6), bytes->next()); break;
    case Action::stereo: {
      const int channel = bytes->next() % 6;
      const uint8_t value = bytes->next();
      pair->write(channelAddress(0xB4, channel), (value & 1) ? value | 0xC0 : value);
      break;
    }
    case Action::lfo: pair->write(0x22, bytes->next() & 0x0F); break;
    case Action::channel3Mode:
      // Bit 0 starts timer A, so it is cleared where the timer must stay still: 0x81 becomes 0x80.
      pair->write(0x27, bytes->next() & (runsTimer ? 0xFF : 0xFE));
      break;
    case Action::sixChannels: pair->write(0x29, bytes->next()); break;
    case Action::anyRegister: {
      // With the timer, every address of both banks; without, the FM registers but 0x27's bit 0.
      const uint8_t pick = bytes->next();
      const uint32_t first = runsTimer ? 0x00 : 0x21;
      // Two bytes make a 16-bit number, so the modulo spreads almost evenly over the registers up
      // to 0xB7; bit 7 of pick also chooses the bank. Bytes 0x80 and 0x00 give 0x110 with the
      // timer (32768 % 184 = 16) and 0x122 without (32768 % 151 = 1).
      const uint32_t reg = first + (uint32_t(pick) << 8 | bytes->next()) % (0xB8 - first);
      const uint32_t address = ((pick & 0x80) ? 0x100u : 0u) + reg;
      const uint8_t value = bytes->next();
      pair->write(address, address == 0x27 && !runsTimer ? value & 0xFE : value);
      break;
    }
    case Action::voice: writeVoice(pair, bytes); break;
    case Action::dac: {
      const uint8_t pick = bytes->next();
      pair->write(0x2A + pick % 3, (pick & 0x80) ? bytes->next() : uint8_t(bytes->next() | 0x88));
      break;
    }
    case Action::timer: {
      // Short periods now and then, so that CSM keys channel 3 often.
      const uint8_t pick = bytes->next();
      // 0x24 holds the upper eight of timer A's ten bits and the timer counts up to 1024, so a
      // value of 0xF0 or more leaves a period of 64 steps at most.
      pair->write(0x24, (pick & 1) ? uint8_t(0xF0 | bytes->next()) : bytes->next());
      pair->write(0x25, bytes->next());
      // Written after the period, so that a start loads the new one. Pick 2 gives 0x81, CSM with
      // timer A running; pick 4 gives 0x40, the special mode with it stopped.
      pair->write(0x27, uint8_t((pick & 2 ? 0x80 : 0x40) | (pick & 4 ? 0 : 1)));
      break;
    }
    case Action::run: break;
  }
}

bool runOpnProgram(FastEnginePair* pair, ProgramBytes* program, uint64_t sampleBudget) {
  const bool opn2 = pair->chip() == FmChip::opn2;
  // Channels 4-6 of the OPNA are heard from the start, as the module sets them.
  if (!opn2) pair->write(0x29, 0x80);
  while (!program->done() && pair->samples() < sampleBudget) {
    // done() is asked only before a selector, so an action begun near the end may call next() past
    // the last byte and relies on getting a value.
    const uint8_t selector = program->next();
    const Action action = opn2 ? actionOf(kOpn2Actions, selector) : actionOf(kOpnaActions, selector);
    if (action != Action::run)
      writeAction(pair, action, program, opn2);
    else if (!runSamples(pair, program, sampleBudget))
      return false;
  }
  return true;
}

}  // namespace

bool runRegisterProgram(FastEnginePair* pair, const uint8_t* bytes, size_t size, uint64_t sampleBudget) {
  ProgramBytes program(bytes, size);
  if (pair->chip() == FmChip::opm) return runOpmProgram(pair, &program, sampleBudget);
  return runOpnProgram(pair, &program, sampleBudget);
}

std::vector<uint8_t> randomProgram(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  // Keeps the low byte of each number; the standard fixes mt19937's sequence, so a seed gives the
  // same bytes on every platform.
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

}  // namespace fm_model
