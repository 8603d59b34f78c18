// The bound on the commands of one second of song time: a stream of more commands than
// kMostCommandsPerSecond within one second ends at the command past the bound, in render,
// seeking and the length measure alike, while a second of exactly that many plays whole. The
// count runs on through the loop point, and with later versions' fine ticks every command of a
// second belongs to it whatever waits it holds. Counted, not recorded: a recording chip would
// need hundreds of MB for these songs.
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

constexpr int64_t kStartWrite = 1;  // register 0x29, written by start

// `writes` writes without a wait, then a wait of one second (which ends the second and is not
// counted), a write and a wait of one tick: 1,010 ms when it plays whole.
Bytes secondOf(uint32_t writes, bool loops) {
  S98Writer writer;
  if (loops) writer.markLoop();
  for (uint32_t i = 0; i < writes; ++i) writer.write(0x10, uint8_t(i));
  return writer.wait(100).write(0x11, 0).wait(1).end().image();
}

struct SecondCase {
  const char* name;
  uint32_t writes;
  bool loops;
  bool playsWhole;
  friend void PrintTo(const SecondCase& c, std::ostream* out) { *out << c.name; }
};

class SecondBound : public testing::TestWithParam<SecondCase> {};

TEST_P(SecondBound, EndsTheStreamAtTheCommandPastIt) {
  const SecondCase& c = GetParam();
  TempFile file = writeS98(secondOf(c.writes, c.loops));
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  CountingChip chip;
  chip.handTo(song);
  EXPECT_EQ(measureSongLength(song), c.playsWhole ? 1010 : 0);

  song->player.start(song);
  std::vector<int16_t> block(1323 * 2);
  song->player.render(song, block.data(), 1323);
  if (c.playsWhole) {
    EXPECT_EQ(chip.writes, kStartWrite + c.writes);
    EXPECT_EQ(song->player.position(song), 1000);
    EXPECT_EQ(song->player.hasEnded(song), 0);
  } else {
    // The bound's writes reach the chip and no more; a loop point at the start is taken once,
    // which meets the bound again at once, so the song has ended.
    EXPECT_EQ(chip.writes, kStartWrite + kMostCommandsPerSecond);
    EXPECT_EQ(song->player.position(song), 0);
    EXPECT_EQ(song->player.hasEnded(song), 1);
    // The song stays ended at that write: seeking to where it stands and rendering on send
    // nothing more.
    song->player.seek(song, 0);
    song->player.render(song, block.data(), 1323);
    EXPECT_EQ(chip.writes, kStartWrite + kMostCommandsPerSecond);
    EXPECT_EQ(song->player.hasEnded(song), 1);
  }

  song->player.start(song);
  chip.writes = 0;
  song->player.seek(song, 20);
  EXPECT_EQ(chip.writes, int64_t(kMostCommandsPerSecond));
  EXPECT_EQ(song->player.hasEnded(song), c.playsWhole ? 0 : 1);
  song->player.destroy(song);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondBound,
    testing::Values(SecondCase{"atTheBound", kMostCommandsPerSecond, false, true},
                    SecondCase{"pastTheBound", kMostCommandsPerSecond + 1, false, false},
                    SecondCase{"pastTheBoundLooping", kMostCommandsPerSecond + 1, true, false}),
    [](const testing::TestParamInfo<SecondCase>& info) { return std::string(info.param.name); });

// A loop of 100,000 writes and a wait of one tick comes back every 10 ms: the count runs on
// through the loop point, so the third pass meets the bound at 20 ms, though no pass alone
// comes near it. The length measure, which walks the first pass only, gives 10 ms.
TEST(SecondBound, CountsEveryPassOfTheLoop) {
  S98Writer writer;
  writer.markLoop();
  for (int i = 0; i < 100000; ++i) writer.write(0x10, uint8_t(i));
  TempFile file = writeS98(writer.wait(1).end().image());
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  CountingChip chip;
  chip.handTo(song);
  EXPECT_EQ(measureSongLength(song), 10);
  song->player.start(song);
  std::vector<int16_t> block(4410 * 2);
  song->player.render(song, block.data(), 4410);
  EXPECT_EQ(song->player.hasEnded(song), 1);
  EXPECT_EQ(song->player.position(song), 20);
  EXPECT_EQ(chip.writes, kStartWrite + kMostCommandsPerSecond - 2);  // two of them were waits
  EXPECT_EQ(chip.frames, 2 * 441);
  song->player.destroy(song);
}

// Groups of 50 writes and a wait of one tick, with a tick of 1/(2^32 - 1) s: the 90,000 waits
// span 0.02 ms, so every command is in one second, which passes the bound. The same stream with
// 10 ms ticks starts a new second at every hundredth wait and plays whole.
TEST(SecondBound, HoldsEveryCommandOfASecond) {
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
    // 5,140 groups of 51 commands, then 4 writes of the next fill the bound.
    if (fineTicks) {
      EXPECT_EQ(chip.writes, 5140 * 50 + 4);
    }
    song->player.destroy(song);
  }
}
}  // namespace

// Where a wait ends a second: the seconds of song time as framesAtTick cuts them, for ticks of
// whole frames and of none, a tick longer than a second, ticks around each second's edge and
// near where the frames saturate.
TEST(SecondBound, WaitsEndSecondsWhereTheFramesDo) {
  const std::pair<uint32_t, uint32_t> ticks[] = {{10, 1000}, {1, 3}, {7, 11}, {3, 2}, {1, 44100}, {4000000000u, 1}};
  for (const auto& tick : ticks) {
    const TickClock clock = makeTickClock(tick.first, tick.second);
    SCOPED_TRACE(testing::Message() << "tick " << tick.first << "/" << tick.second);
    const uint64_t saturated = uint64_t(INT64_MAX) / 44100 * tick.second / tick.first;
    for (uint64_t base : {uint64_t{0}, uint64_t{99}, uint64_t{44099}, uint64_t{1} << 40, saturated - 3, saturated + 5,
                          UINT64_MAX / 2}) {
      for (uint64_t at = base; at < base + 6; ++at) {
        for (uint64_t wait : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{100}, uint64_t{1} << 33}) {
          const bool frames = framesAtTick(clock, at + wait) / 44100 > framesAtTick(clock, at) / 44100;
          ASSERT_EQ(waitEndsSecond(clock, at, wait), frames) << "at " << at << ", wait " << wait;
        }
      }
    }
  }
}
