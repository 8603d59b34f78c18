// The core against the plain per-sample model and on its own: random register programs played in
// blocks of every size render as the plain model does, every register and value can be written
// in any order, a copied chip plays on exactly as the original, and the drums follow the chip's
// own high-hat phase rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "plain_opll.h"
#include "ym2413/ym2413.h"

namespace {

using ym2413::kOutputsPerFrame;

// A register program: writes at sample instants, and where generate is called in between.
struct ProgramStep {
  int frames;  // samples generated before the write (in one call)
  uint32_t bank, reg;
  uint8_t data;
};

// Mostly the chip's own registers, with keys held long enough for slow envelopes to move, some
// writes in the same instant, a few to unused addresses and to the second bank.
std::vector<ProgramStep> randomProgram(uint32_t seed, int steps) {
  std::mt19937 random(seed);
  std::vector<ProgramStep> program;
  for (int i = 0; i < steps; ++i) {
    ProgramStep step{};
    const uint32_t wait = random() % 8;
    step.frames = wait < 3 ? 0 : wait < 5 ? int(random() % 16) : int(random() % 3000);
    const uint32_t kind = random() % 16;
    step.bank = kind == 0 ? 1 : 0;
    step.reg = kind == 1 ? random() % 256 : random() % ym2413::kRegisters;
    step.data = uint8_t(random());
    program.push_back(step);
  }
  return program;
}

template <typename Chip>
std::vector<int32_t> play(Chip& chip, const std::vector<ProgramStep>& program) {
  std::vector<int32_t> out;
  for (const ProgramStep& step : program) {
    const size_t at = out.size();
    out.resize(at + size_t(step.frames) * kOutputsPerFrame);
    chip.generate(out.data() + at, step.frames);
    chip.write(step.bank, step.reg, step.data);
  }
  return out;
}

void expectSameSamples(const std::vector<int32_t>& ours, const std::vector<int32_t>& plain, const char* what) {
  ASSERT_EQ(ours.size(), plain.size()) << what;
  for (size_t i = 0; i < ours.size(); ++i)
    ASSERT_EQ(ours[i], plain[i]) << what << ": frame " << i / kOutputsPerFrame << ", output " << i % kOutputsPerFrame;
}

TEST(Ym2413Core, RandomProgramsRenderAsThePlainModel) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::vector<ProgramStep> program = randomProgram(seed, 600);
    ym2413::Ym2413 chip;
    plain_opll::PlainOpll plain;
    expectSameSamples(play(chip, program), play(plain, program), ("seed " + std::to_string(seed)).c_str());
  }
}

// Every address of both banks with every value, in a shuffled order, a few samples apart: the
// core neither crashes nor reads outside its tables (the sanitizer builds run this too), and
// still renders as the plain model.
TEST(Ym2413Core, EveryRegisterAndValueInAnyOrder) {
  std::vector<ProgramStep> program;
  for (uint32_t bank = 0; bank < 2; ++bank)
    for (uint32_t reg = 0; reg < 256; ++reg)
      for (uint32_t data = 0; data < 256; ++data) program.push_back({0, bank, reg, uint8_t(data)});
  std::mt19937 random(2413);
  std::shuffle(program.begin(), program.end(), random);
  for (ProgramStep& step : program) step.frames = int(random() % 4);
  ym2413::Ym2413 chip;
  plain_opll::PlainOpll plain;
  expectSameSamples(play(chip, program), play(plain, program), "every register");
}

TEST(Ym2413Core, ACopiedChipPlaysOnAsTheOriginal) {
  const std::vector<ProgramStep> program = randomProgram(77, 400);
  const std::vector<ProgramStep> first(program.begin(), program.begin() + 200);
  const std::vector<ProgramStep> rest(program.begin() + 200, program.end());
  ym2413::Ym2413 chip;
  play(chip, first);
  ym2413::Ym2413 copy = chip;
  expectSameSamples(play(copy, rest), play(chip, rest), "copy");
}

TEST(Ym2413Core, ResetGivesThePowerOnState) {
  const std::vector<ProgramStep> program = randomProgram(5, 300);
  ym2413::Ym2413 fresh, used;
  play(used, randomProgram(6, 300));
  used.reset();
  expectSameSamples(play(used, program), play(fresh, program), "reset");
}

// A sine on channel 1 (the user instrument's carrier: AR 15, DR 0, SL 0, RR 15, sustained; the
// modulator silent), melody samples after `before` samples and the writes of `moves` at once.
std::vector<int32_t> sineMelody(bool keyedFirst, const std::vector<uint8_t>& moves, int before, int after) {
  ym2413::Ym2413 chip;
  const uint8_t setup[][2] = {{0x01, 0x21}, {0x02, 0x3F}, {0x05, 0xF0}, {0x07, 0x0F}, {0x30, 0x00}, {0x10, 0x00}};
  for (const auto& w : setup) chip.write(0, w[0], w[1]);
  chip.write(0, 0x20, keyedFirst ? 0x19 : 0x09);
  std::vector<int32_t> out(size_t(before + after) * kOutputsPerFrame);
  chip.generate(out.data(), before);
  for (uint8_t keyRegister : moves) chip.write(0, 0x20, keyRegister);
  chip.generate(out.data() + size_t(before) * kOutputsPerFrame, after);
  std::vector<int32_t> melody;
  for (size_t i = size_t(before) * kOutputsPerFrame; i < out.size(); i += kOutputsPerFrame) melody.push_back(out[i]);
  return melody;
}

int32_t peak(const std::vector<int32_t>& samples, int from, int to) {
  int32_t most = 0;
  for (int i = from; i < to; ++i) most = std::max(most, std::abs(samples[size_t(i)]));
  return most;
}

// Writes between two samples act in their order: a key turned off and on again restarts its note
// (the envelope damps towards -48 dB before the new attack), and one turned on and off again
// sounds and is released at once.
TEST(Ym2413Core, AKeyMovedTwiceBetweenTwoSamplesActsOnBothMoves) {
  const std::vector<int32_t> held = sineMelody(true, {}, 5000, 1000);
  const std::vector<int32_t> restarted = sineMelody(true, {0x09, 0x19}, 5000, 1000);
  EXPECT_LT(4 * peak(restarted, 200, 400), peak(held, 200, 400)) << "the damp before the new attack";
  EXPECT_EQ(peak(restarted, 700, 1000), peak(held, 700, 1000)) << "the new attack";
  EXPECT_GT(peak(sineMelody(false, {0x19, 0x09}, 5000, 1000), 0, 100), 500) << "a note keyed on and off at once";
}

// In rhythm mode the high hat and top cymbal take three phase bits from the high hat's own
// operator (channel 8's modulator), not from the bass drum's carrier: with the bass drum silent,
// channel 7's pitch changes nothing on the rhythm output.
TEST(Ym2413Core, HighHatPhaseBitsComeFromItsOwnOperator) {
  auto rhythmOutput = [](uint8_t bassDrumFnum) {
    ym2413::Ym2413 chip;
    const uint8_t writes[][2] = {{0x0E, 0x20}, {0x16, bassDrumFnum}, {0x26, 0x05}, {0x17, 0x51}, {0x27, 0x07},
                                 {0x18, 0xC3}, {0x28, 0x05}, {0x37, 0x00}, {0x38, 0x00}, {0x0E, 0x23}};
    for (const auto& w : writes) chip.write(0, w[0], w[1]);
    std::vector<int32_t> out(20000 * kOutputsPerFrame);
    chip.generate(out.data(), 20000);
    std::vector<int32_t> rhythm;
    for (size_t i = 1; i < out.size(); i += kOutputsPerFrame) rhythm.push_back(out[i]);
    return rhythm;
  };
  const std::vector<int32_t> reference = rhythmOutput(0x20);
  EXPECT_NE(std::count(reference.begin(), reference.end(), 0), long(reference.size())) << "the cymbals sound";
  EXPECT_EQ(rhythmOutput(0xE7), reference);
}

}  // namespace
