// The bound on the writes of one instant: a stream of more writes than kMaxWritesPerInstant
// without a wait ends at the write past the bound, in render, seeking and the length measure
// alike, while an instant of exactly that many writes plays whole. With later versions' fine
// ticks, every command of a 10 ms stretch of song time belongs to one instant. Counted, not recorded: a
// recording chip would need hundreds of MB for these songs.
#include <gtest/gtest.h>

#include <vector>

#include "song/command_stream.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song/song_info.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
// One device that counts the writes and frames it is asked for, and the maker that gives it.
struct CountingChip {
  int64_t writes = 0;
  int64_t frames = 0;
  dsp::SoundDevice device{
      [](dsp::SoundDevice*) {},
      [](dsp::SoundDevice* self, uint32_t, uint32_t, uint8_t) { ++static_cast<CountingChip*>(self->self)->writes; },
      [](dsp::SoundDevice* self, int32_t*, int32_t count) { static_cast<CountingChip*>(self->self)->frames += count; },
      [](const dsp::SoundDevice*) { return dsp::NativeRate{3993600, 72}; }, dsp::ChipKind::ym2608, this};
  DeviceMaker maker{[](DeviceMaker* self, const DevicePlan&) { return &static_cast<CountingChip*>(self->self)->device; },
                    [](DeviceMaker*, dsp::SoundDevice*) {}, this};
  std::vector<int32_t> accumulator = std::vector<int32_t>(2 * kMixAccumulatorFrames);
  void handTo(Song* song) { setSongOutput(song, &maker, accumulator.data()); }
};

// `writes` writes without a wait, then a wait of two ticks, a write and a wait of one tick.
Bytes instantOf(uint32_t writes, bool loops) {
  S98Writer writer;
  if (loops) writer.markLoop();
  for (uint32_t i = 0; i < writes; ++i) writer.write(0x10, uint8_t(i));
  return writer.wait(2).write(0x11, 0).wait(1).end().image();
}

struct InstantCase {
  const char* name;
  uint32_t writes;
  bool loops;
  bool playsWhole;
  friend void PrintTo(const InstantCase& c, std::ostream* out) { *out << c.name; }
};

class InstantBound : public testing::TestWithParam<InstantCase> {};

TEST_P(InstantBound, EndsTheStreamAtTheWritePastIt) {
  const InstantCase& c = GetParam();
  TempFile file = writeS98(instantOf(c.writes, c.loops));
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  CountingChip chip;
  chip.handTo(song);
  EXPECT_EQ(measureSongLength(song), c.playsWhole ? 30 : 0);

  song->player.start(song);
  std::vector<int16_t> block(1323 * 2);
  song->player.render(song, block.data(), 1323);
  const int64_t startWrite = 1;  // register 0x29, written by start
  if (c.playsWhole) {
    EXPECT_EQ(chip.writes, startWrite + c.writes + 1);
    EXPECT_EQ(song->player.position(song), 30);
    EXPECT_EQ(song->player.hasEnded(song), 0);
  } else {
    // The bound's writes reach the chip and no more; a loop point at the start is taken once,
    // which meets the bound again at once, so the song has ended.
    EXPECT_EQ(chip.writes, startWrite + kMaxWritesPerInstant);
    EXPECT_EQ(song->player.position(song), 0);
    EXPECT_EQ(song->player.hasEnded(song), 1);
    // The song stays ended at that write: seeking to where it stands and rendering on send
    // nothing more.
    song->player.seek(song, 0);
    song->player.render(song, block.data(), 1323);
    EXPECT_EQ(chip.writes, startWrite + kMaxWritesPerInstant);
    EXPECT_EQ(song->player.hasEnded(song), 1);
  }

  song->player.start(song);
  chip.writes = 0;
  song->player.seek(song, 20);
  EXPECT_EQ(chip.writes, int64_t(kMaxWritesPerInstant));
  EXPECT_EQ(song->player.hasEnded(song), c.playsWhole ? 0 : 1);
  song->player.destroy(song);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstantBound,
    testing::Values(InstantCase{"atTheBound", kMaxWritesPerInstant, false, true},
                    InstantCase{"pastTheBound", kMaxWritesPerInstant + 1, false, false},
                    InstantCase{"pastTheBoundLooping", kMaxWritesPerInstant + 1, true, false}),
    [](const testing::TestParamInfo<InstantCase>& info) { return std::string(info.param.name); });

// Groups of 50 writes and a wait of one tick, with a tick of 1/(2^32 - 1) s: the 90,000 waits
// span 0.02 ms, so every command is in one instant, which passes the bound. The same stream with
// 10 ms ticks starts a new instant at every wait and plays whole.
TEST(InstantBound, HoldsEveryCommandOfA10MsStretch) {
  S98Writer writer;
  for (int group = 0; group < 90000; ++group) {
    for (int i = 0; i < 50; ++i) writer.write(0x10, uint8_t(i));
    writer.wait(1);
  }
  const Bytes version0 = writer.end().image();
  for (const bool fineTicks : {true, false}) {
    LaterLayout layout;
    layout.version = 1;
    if (fineTicks) {
      layout.tickNumerator = 1;
      layout.tickDenominator = 0xFFFFFFFFu;
    }
    TempFile file = writeS98(rewriteAsLater(version0, layout));
    Song* song = loadSong(file.path().c_str(), SongSettings{kDefaultSongEnding, true});
    ASSERT_NE(song, nullptr);
    CountingChip chip;
    chip.handTo(song);
    EXPECT_EQ(measureSongLength(song), fineTicks ? 0 : 900000) << fineTicks;
    song->player.start(song);
    chip.writes = 0;
    std::vector<int16_t> block(1323 * 2);
    song->player.render(song, block.data(), 1323);
    EXPECT_EQ(song->player.hasEnded(song), fineTicks ? 1 : 0) << fineTicks;
    // 82,241 groups of 51 commands, then 13 writes of the next fill the bound.
    if (fineTicks) {
      EXPECT_EQ(chip.writes, 82241 * 50 + 13);
    }
    song->player.destroy(song);
  }
}
}  // namespace
