// Behaviour of the core that the reference renders cannot show: writes that take effect in the
// order written, channels 4-6 behind register 0x29, the prescaler selection and the FM volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ym2608/sine_voice.h"
#include "ym2608/ym2608_chip.h"

using namespace fm;
using namespace ssg;
using namespace ym2608;

namespace {

// A chip as it comes up at 3993600 Hz, driven at its native rate.
struct Core {
  std::unique_ptr<Ym2608Chip> chip = std::make_unique<Ym2608Chip>();
  void write(uint32_t address, uint8_t data) {
    dsp::SoundDevice* device = chip->device();
    device->write(device, address >> 8, address & 0xFF, data);
  }
  auto writer() {
    return [this](uint32_t address, uint32_t data) { write(address, static_cast<uint8_t>(data)); };
  }
  // Left channel of `count` native samples.
  std::vector<int32_t> left(int count) {
    std::vector<int32_t> digital(2 * count), ssg(count), out(count);
    chip->generateNative(digital.data(), ssg.data(), count);
    for (int i = 0; i < count; ++i) out[i] = digital[2 * i];
    return out;
  }
};

int32_t peak(const std::vector<int32_t>& samples) {
  int32_t largest = 0;
  for (int32_t s : samples) largest = std::max(largest, std::abs(s));
  return largest;
}

// A decaying sine voice (DR 14, SL 15) on channel 1, keyed on and left to fall well below full level.
Core decayedVoice() {
  Core core;
  writeSineVoice(core.writer(), 0, 1024, 4);
  core.write(0x60, 14);
  core.write(0x80, 0xFF);
  core.write(0x28, keyAllOperators(0, true));
  core.left(20000);
  return core;
}

}  // namespace

TEST(CoreWriteOrder, KeyOffThenOnBeforeTheNextSampleRetriggers) {
  Core fresh;
  writeSineVoice(fresh.writer(), 0, 1024, 4);
  fresh.write(0x60, 14);
  fresh.write(0x80, 0xFF);
  fresh.write(0x28, keyAllOperators(0, true));
  std::vector<int32_t> firstNote = fresh.left(128);

  Core retriggered = decayedVoice();
  ASSERT_LT(peak(retriggered.left(128)), 2000);
  retriggered.write(0x28, keyAllOperators(0, false));
  retriggered.write(0x28, keyAllOperators(0, true));
  std::vector<int32_t> after = retriggered.left(128);
  // The attack restarts at full level and the phase from 0: the note begins as the first did.
  EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + 8),
            std::vector<int32_t>(firstNote.begin(), firstNote.begin() + 8));
  EXPECT_GT(peak(after), 4000);

  // Keying on an operator that is already on changes nothing.
  Core held = decayedVoice();
  Core rekeyed = decayedVoice();
  rekeyed.write(0x28, keyAllOperators(0, true));
  EXPECT_EQ(rekeyed.left(512), held.left(512));
}

TEST(CoreWriteOrder, ChannelsFourToSixNeedRegister29Bit7) {
  Core core;
  writeSineVoice(core.writer(), 4, 1024, 4);
  core.write(0x28, keyAllOperators(4, true));
  EXPECT_EQ(peak(core.left(1000)), 0);  // 0x29 comes up as 0x1F
  core.write(0x29, 0x9F);
  EXPECT_EQ(peak(core.left(1000)), 4084);
  core.write(0x29, 0x1F);
  EXPECT_EQ(peak(core.left(1000)), 0);
}

TEST(CoreWriteOrder, WritesThatSelectNothingAreIgnored) {
  Core core;
  core.write(0x29, 0x9F);
  for (int channel = 0; channel < 6; ++channel) writeSineVoice(core.writer(), channel, 1024, 4);
  core.write(0x28, 0xF3);   // key codes 3 and 7 name no channel
  core.write(0x28, 0xF7);
  core.write(0x228, 0xF0);  // beyond the second bank
  EXPECT_EQ(peak(core.left(1000)), 0);
}

TEST(CorePrescaler, SelectedByTheAddressWritten) {
  struct Case {
    std::vector<uint32_t> writes;
    uint32_t divider;
  } cases[] = {
      {{}, 72},           {{0x2F}, 24},        {{0x2D, 0x2E}, 36}, {{0x2E}, 36},
      {{0x2F, 0x2E}, 24}, {{0x2F, 0x2D}, 72}, {{0x2D, 0x2E, 0x2D}, 72},
  };
  for (const Case& c : cases) {
    Core core;
    for (uint32_t address : c.writes) core.write(address, 0x00);
    EXPECT_EQ(core.chip->divider(), c.divider) << c.writes.size() << " writes";
  }
}

TEST(CoreFmVolume, ScalesTheFmSumByTheTruncatedFactor) {
  Core reference;
  writeSineVoice(reference.writer(), 0, 1024, 4);
  reference.write(0x28, keyAllOperators(0, true));
  std::vector<int32_t> unity = reference.left(2000);
  struct Case {
    int32_t amount;
    int64_t scale;  // 16384ths
  } cases[] = {
      {0, 16384},   {-10, static_cast<int64_t>(16384 * std::pow(10.0, -0.25))},
      {20, 51810},  {21, 51810}, {1000, 51810}, {-168, 1}, {-169, 0}, {-192, 0}, {-100000, 0},
  };
  for (const Case& c : cases) {
    Core core;
    core.chip->setFmVolume(c.amount);
    writeSineVoice(core.writer(), 0, 1024, 4);
    core.write(0x28, keyAllOperators(0, true));
    std::vector<int32_t> scaled = core.left(2000);
    for (size_t i = 0; i < unity.size(); ++i) {
      int64_t expected = (unity[i] * c.scale) >> 14;
      ASSERT_EQ(scaled[i], expected) << "amount " << c.amount << " sample " << i;
    }
  }
}

// A channel whose operators have all released to full attenuation is moved on in one step per
// block; a twin rendered one sample at a time steps it sample by sample. Both must hold the same
// phases and envelopes through the rest and sound the same after the next key-on.
TEST(CoreFmRest, ChannelsAtRestKeepThePhasesOfSteppingEverySample) {
  for (uint16_t fnumber : {1, 617, 2047}) {
    Core blocks, samples;
    for (Core* core : {&blocks, &samples}) {
      writeSineVoice(core->writer(), 0, fnumber, 7);
      core->write(0x34, 0x0F);  // op3 at MUL 15, to move a phase fast
      core->write(0x28, keyAllOperators(0, true));
      core->left(500);
      core->write(0x28, keyAllOperators(0, false));
      core->left(3000);  // released to full attenuation well within this
    }
    ASSERT_EQ(blocks.chip->fmEngine().channel[0].op[0].level, 1023);
    blocks.left(7777);
    for (int i = 0; i < 7777; ++i) samples.left(1);
    for (int k = 0; k < 4; ++k) {
      const FmOperator &a = blocks.chip->fmEngine().channel[0].op[k], &b = samples.chip->fmEngine().channel[0].op[k];
      EXPECT_EQ(a.phase, b.phase) << "F-number " << fnumber << " op " << k + 1;
      EXPECT_EQ(a.level, b.level);
      EXPECT_EQ(a.state, b.state);
    }
    blocks.write(0x28, keyAllOperators(0, true));
    samples.write(0x28, keyAllOperators(0, true));
    EXPECT_EQ(blocks.left(2000), samples.left(2000)) << "F-number " << fnumber;
  }
}

// With vibrato, a channel at rest moves its phases on in stretches between the vibrato's moves.
// Its twin has an SSG-type envelope set on every operator after the release: released at full
// attenuation that changes nothing, but it keeps the channel on the path that steps each sample.
TEST(CoreFmRest, ChannelsAtRestWithVibratoKeepThePhasesOfSteppingEverySample) {
  for (uint8_t lfo : {0x08, 0x0F}) {
    Core rest, stepped;
    for (Core* core : {&rest, &stepped}) {
      core->write(0x22, lfo);
      writeSineVoice(core->writer(), 0, 1234, 5);
      core->write(0xB4, 0xC7);  // PMS 7
      core->write(0x34, 0x0F);
      core->write(0x28, keyAllOperators(0, true));
      core->left(500);
      core->write(0x28, keyAllOperators(0, false));
      core->left(3000);
    }
    for (uint32_t slot = 0; slot < 16; slot += 4) stepped.write(0x90 + slot, 0x08);
    ASSERT_EQ(rest.chip->fmEngine().channel[0].op[3].level, 1023);
    rest.left(9999);
    stepped.left(9999);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(rest.chip->fmEngine().channel[0].op[k].phase, stepped.chip->fmEngine().channel[0].op[k].phase)
          << "LFO " << int(lfo) << " op " << k + 1;
      EXPECT_EQ(rest.chip->fmEngine().channel[0].op[k].increment, stepped.chip->fmEngine().channel[0].op[k].increment);
    }
    for (uint32_t slot = 0; slot < 16; slot += 4) stepped.write(0x90 + slot, 0x00);
    rest.write(0x28, keyAllOperators(0, true));
    stepped.write(0x28, keyAllOperators(0, true));
    EXPECT_EQ(rest.left(2000), stepped.left(2000)) << "LFO " << int(lfo);
  }
}

// The FM engine works a block at a time: each operator's envelope runs through the block's ticks
// ahead of the samples (passing over ticks on which its rate cannot step), and channels are
// computed in pairs. A twin rendered one sample at a time has at most one tick per block and no
// partner to wait for. Six channels of every algorithm, with envelopes of slow, fast and
// key-scaled rates, feedback, tremolo and vibrato, must sound the same and end in the same state.
TEST(CoreFmBlocks, BlocksSoundAsSamplesRenderedOneAtATime) {
  struct Program {
    uint8_t lfo;          // register 0x22
    uint8_t attackRate;   // of every operator; the others follow from the channel and operator
  } programs[] = {{0x00, 31}, {0x0B, 18}, {0x0F, 9}};
  for (const Program& program : programs) {
    Core blocks, samples;
    for (Core* core : {&blocks, &samples}) {
      core->write(0x29, 0x80);
      core->write(0x22, program.lfo);
      for (int channel = 0; channel < 6; ++channel) {
        uint32_t base = (channel >= 3 ? 0x100u : 0u) + static_cast<uint32_t>(channel % 3);
        for (uint32_t op = 0; op < 4; ++op) {
          uint32_t slot = base + 4 * op;
          core->write(slot + 0x30, static_cast<uint8_t>(((channel + op) % 8) << 4 | (1 + 3 * op)));  // DT, MUL
          core->write(slot + 0x40, static_cast<uint8_t>(4 * channel + 6 * op));
          core->write(slot + 0x50, static_cast<uint8_t>((op << 6) | (program.attackRate - op)));  // KS, AR
          core->write(slot + 0x60, static_cast<uint8_t>((op == 1 ? 0x80 : 0) | (4 + 3 * op + channel)));  // AM, DR
          core->write(slot + 0x70, static_cast<uint8_t>(op * 2 + channel % 2));                 // SR
          core->write(slot + 0x80, static_cast<uint8_t>((3 * op + channel) << 4 | (5 + 2 * op)));  // SL, RR
        }
        core->write(base + 0xB0, static_cast<uint8_t>((channel + 1) % 8 << 3 | (channel + 2) % 8));  // FB, algorithm
        core->write(base + 0xB4, static_cast<uint8_t>(0xC0 | (channel % 4) << 4 | (channel + 3) % 8));  // AMS, PMS
        core->write(base + 0xA4, static_cast<uint8_t>((2 + channel % 4) << 3 | channel % 8));
        core->write(base + 0xA0, static_cast<uint8_t>(37 * channel + 11));
      }
      for (int channel = 0; channel < 6; ++channel) core->write(0x28, keyAllOperators(channel, true));
    }
    auto sound = [](Core& core, bool oneAtATime, int count) {
      if (!oneAtATime) return core.left(count);
      std::vector<int32_t> out;
      for (int i = 0; i < count; ++i) out.push_back(core.left(1)[0]);
      return out;
    };
    ASSERT_EQ(sound(blocks, false, 6000), sound(samples, true, 6000)) << "attack rate " << int(program.attackRate);
    for (int channel = 0; channel < 6; channel += 2) {
      blocks.write(0x28, keyAllOperators(channel, false));
      samples.write(0x28, keyAllOperators(channel, false));
    }
    ASSERT_EQ(sound(blocks, false, 9000), sound(samples, true, 9000)) << "attack rate " << int(program.attackRate);
    for (int channel = 0; channel < 6; ++channel) {
      for (int k = 0; k < 4; ++k) {
        const FmOperator &a = blocks.chip->fmEngine().channel[channel].op[k], &b = samples.chip->fmEngine().channel[channel].op[k];
        EXPECT_EQ(a.phase, b.phase) << "channel " << channel + 1 << " op " << k + 1;
        EXPECT_EQ(a.level, b.level) << "channel " << channel + 1 << " op " << k + 1;
        EXPECT_EQ(a.state, b.state) << "channel " << channel + 1 << " op " << k + 1;
      }
    }
  }
}
