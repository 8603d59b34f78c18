// chipMix, chipWrite and chipReset allocate nothing, on their own and under the sequencer's
// render, as counted by the allocation hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "allocation_hooks.h"
#include "chip/sound_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "support/mix_accumulator.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"
#include "tests/support/sound_chip_calls.h"
#include "ym2608/sine_voice.h"

using namespace chip;
using namespace song;

namespace {

// A plain function to hand to writeSineVoice, which takes any callable with an address and a data
// word; the song tests hand it lambdas that record the writes in an S98Writer instead.
void writeChip(uint32_t address, uint32_t data) { chipWrite(address, data); }

TEST(ChipAllocation, MixWriteAndResetAllocateNothing) {
  const long beforeInit = allocationCount();
  chipInit(3993600, 44100, true, "");
  // The final check expects a count of zero, which dead hooks would also give, so the allocations
  // of chipInit first show that counting works.
  ASSERT_GT(allocationCount() - beforeInit, 0) << "the counting hooks are not in place";
  // Made before the baseline count, since the vector's own allocation may be counted too; it holds
  // the longest mix below, 44100 stereo frames.
  std::vector<int32_t> buffer(2 * 44100);

  const long before = allocationCount();
  // Later rounds run on a chip that has been reset, so writes and mixes after chipReset are
  // measured as well as those after chipInit.
  for (int round = 0; round < 3; ++round) {
    chipWrite(0x29, 0x9F);
    chipWrite(0x22, 0x0D);
    for (int channel = 0; channel < 6; ++channel) {
      writeSineVoice(writeChip, channel, static_cast<uint16_t>(600 + 100 * channel), 4);
      chipWrite(0x28, keyAllOperators(channel, true));
    }
    chipWrite(0x2F, 0);  // a prescaler change switches filters without allocating
    for (int32_t frames : {1, 441, 1323, 44100}) chipMix(buffer.data(), frames);
    chipWrite(0x2D, 0);
    chipMix(buffer.data(), 44100);
    chipReset();
  }
  EXPECT_EQ(allocationCount() - before, 0);
}

TEST(ChipAllocation, SequencerRenderWithTheRealChipAllocatesNothing) {
  chipInit(3993600, 44100, true, "");
  S98Writer writer;
  writer.write(0x29, 0x9F);
  writeSineVoice([&writer](uint32_t address, uint32_t data) { writer.write(address, static_cast<uint8_t>(data)); }, 0, 800, 4);
  writer.markLoop();
  // Even steps key on and odd ones off. The waits run 1, 2, 3, 1, ... and add up to 199 ticks,
  // while the render below asks for 300 blocks of 3 ticks (1323 frames at 441 a tick), far past
  // one pass of the loop.
  for (int i = 0; i < 100; ++i) writer.write(0x28, keyAllOperators(0, i % 2 == 0)).wait(1 + i % 3);
  TempFile file = writeS98(writer.end().image());
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  setSongOutput(song, soundChipMaker(), testMixAccumulator());
  song->player.start(song);
  int16_t block[2 * 1323];

  // Counting starts only after loading and start, which are free to allocate.
  const long before = allocationCount();
  for (int i = 0; i < 300; ++i) song->player.render(song, block, 1323);
  EXPECT_EQ(allocationCount() - before, 0);
  song->player.destroy(song);
}

// The chips of further devices are made when the song starts and released when it stops; render
// makes and frees none.
TEST(ChipAllocation, RenderWithSeveralDevicesAllocatesNothing) {
  chipInit(3993600, 44100, true, "");
  S98Writer writer;
  for (uint32_t device = 0; device < 3; ++device) {
    writeSineVoice([&](uint32_t address, uint32_t data) { writer.writeTo(device, address, uint8_t(data)); },
                   0, uint16_t(600 + 100 * device), 4);
  }
  writer.markLoop();
  // The device goes round in threes and the key state in twos, so each device gets both: device 0
  // is keyed on at step 0, off at step 3 and on again at step 6.
  for (int i = 0; i < 100; ++i) writer.writeTo(uint32_t(i % 3), 0x28, keyAllOperators(0, i % 2 == 0)).wait(1);
  LaterLayout layout;
  layout.devices = {{kOpnaType, kPc98OpnaClock, 0}, {2, 3993600, 0x40}, {kOpnaType, 8000000, 0}};
  TempFile file = writeS98(rewriteAsLater(writer.end().image(), layout));
  Song* song = loadSong(file.path().c_str(), SongSettings{kDefaultSongEnding, true});
  ASSERT_NE(song, nullptr);
  setSongOutput(song, soundChipMaker(), testMixAccumulator());
  const long beforeStart = allocationCount();
  song->player.start(song);
  ASSERT_GT(allocationCount() - beforeStart, 0) << "no chips were made";
  int16_t block[2 * 1323];

  const long before = allocationCount();
  for (int i = 0; i < 300; ++i) song->player.render(song, block, 1323);
  // Seeking lies inside the measured stretch, so it must not allocate either.
  song->player.seek(song, 100);
  EXPECT_EQ(allocationCount() - before, 0);
  song->player.stop(song);
  song->player.destroy(song);
}

// The OPN2's and the OPM's chips, with what runs only there (the DAC, the noise, CSM from timer A,
// the OPM's LFO), mix through a song's render without allocating.
TEST(ChipAllocation, RenderWithTheFmChipsAllocatesNothing) {
  chipInit(3993600, 44100, true, "");
  S98Writer writer;
  writeSineVoice([&](uint32_t address, uint32_t data) { writer.writeTo(0, address, uint8_t(data)); }, 3, 700, 4);
  writer.writeTo(0, 0x28, keyAllOperators(3, true)).writeTo(0, 0x2A, 0xC0).writeTo(0, 0x2B, 0x80);
  // CSM with timer A running: 0xF0 as the upper eight bits of the 10-bit period gives 960, so the
  // timer overflows every 64 of its steps.
  writer.writeTo(0, 0x24, 0xF0).writeTo(0, 0x27, 0x81);
  // Slots 7, 15, 23 and 31 are the four operators of the OPM's channel 7, the channel whose last
  // operator the noise replaces; each gets full level and the fastest attack.
  for (uint32_t slot = 7; slot < 32; slot += 8) writer.writeTo(1, 0x60 + slot, 0).writeTo(1, 0x80 + slot, 0x1F);
  writer.writeTo(1, 0x0F, 0x90).writeTo(1, 0x27, 0xC7).writeTo(1, 0x18, 0xF0).writeTo(1, 0x19, 0xFF);
  writer.writeTo(1, 0x10, 0xF0).writeTo(1, 0x14, 0x81);
  writer.markLoop();
  for (int i = 0; i < 100; ++i) {
    // The DAC byte wraps modulo 256 (step 7 writes 259 - 256 = 3), giving a varied waveform; odd
    // steps key on all four operators of channel 7 and even steps key them off.
    writer.writeTo(0, 0x2A, uint8_t(i * 37)).writeTo(1, 0x08, uint8_t(i % 2 ? 0x7F : 0x07)).wait(1 + i % 3);
  }
  LaterLayout layout;
  layout.devices = {{3, 7670453, 0}, {5, 4000000, 0}};
  TempFile file = writeS98(rewriteAsLater(writer.end().image(), layout));
  Song* song = loadSong(file.path().c_str(), SongSettings{kDefaultSongEnding, true});
  ASSERT_NE(song, nullptr);
  setSongOutput(song, soundChipMaker(), testMixAccumulator());
  song->player.start(song);
  int16_t block[2 * 1323];

  const long before = allocationCount();
  bool heard = false;
  for (int i = 0; i < 300; ++i) {
    song->player.render(song, block, 1323);
    // A silent render could pass the count without running the paths meant here, so one nonzero
    // sample is required; the scan itself allocates nothing and may sit inside the measured
    // stretch.
    for (int16_t sample : block) heard = heard || sample != 0;
  }
  song->player.seek(song, 100);
  EXPECT_EQ(allocationCount() - before, 0);
  EXPECT_TRUE(heard);
  song->player.stop(song);
  song->player.destroy(song);
}

}  // namespace
