// The sequencer against the recording chip: what reaches the chip and when, the blocks it
// fills, seeking, looping and ending, and songs whose stream would lead outside the image.
#include <gtest/gtest.h>

#include <vector>

#include "recorded_songs.h"
#include "recording_chip.h"
#include "song/command_stream.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
using Events = std::vector<ChipEvent>;
using Samples = std::vector<int16_t>;
// Three ticks of 441 frames, or 30 ms of a song with the 10 ms ticks used here.
constexpr int32_t kBlock = 1323;

class Sequencer : public testing::Test {
 protected:
  RecordingChip recordingChip;  // handed to every song the test loads
  // Declared after the chip so that it is destroyed first: the songs must go while the chip they
  // were handed still exists.
  RecordedSongs songs{recordingChip};

  Song* load(const Bytes& image) { return songs.load(image); }
  // Loads and starts a song, then forgets the chip's log of the start.
  Song* play(const Bytes& image) {
    Song* song = load(image);
    // Null is passed on because gtest's ASSERT macros cannot be used in a function that returns a
    // value; each test asserts on the result itself.
    if (song == nullptr) return nullptr;
    song->player.start(song);
    recordingChip.events.clear();
    return song;
  }
  static Samples render(Song* song, int32_t frames) {
    // The filler is neither silence nor a value the tests expect, so samples that render leaves
    // unwritten make a comparison fail.
    Samples block(size_t(frames) * 2, 0x5555);
    song->player.render(song, block.data(), frames);
    return block;
  }
};

// The range is half open and counts samples, not frames: frame n begins at sample 2 * n.
bool allEqual(const Samples& samples, size_t from, size_t to, int16_t value) {
  for (size_t i = from; i < to; ++i) {
    if (samples[i] != value) return false;
  }
  return true;
}

TEST_F(Sequencer, SongFromTheLoaderIsDetachedAndSilent) {
  Song* song = load(S98Writer().write(0x28, 0xF0).wait(1).end().image());
  ASSERT_NE(song, nullptr);
  // A chip that is not silent makes the check meaningful: if render reached it before start, the
  // block would hold 1000 instead of 0.
  recordingChip.output = {1000};
  const Samples block = render(song, kBlock);
  EXPECT_TRUE(allEqual(block, 0, block.size(), 0));
  song->player.seek(song, 500);
  EXPECT_EQ(song->player.position(song), 0);
  // A null cursor is the mark of a detached song; the seek above must neither attach it nor move
  // its time.
  EXPECT_EQ(song->cursor, nullptr);
  EXPECT_TRUE(recordingChip.events.empty());
}

TEST_F(Sequencer, StartResetsTheChipAndSwitchesOnChannelsFourToSix) {
  Song* song = load(S98Writer().wait(1).end().image());
  ASSERT_NE(song, nullptr);
  song->player.start(song);
  EXPECT_EQ(recordingChip.events, (Events{resetEvent(), writeEvent(0x29, 0x9F)}));
  // The cursor stands on the first command, so start itself reads nothing of the stream.
  EXPECT_EQ(song->cursor, song->songImage + song->header.dataOffset);
  EXPECT_EQ(song->player.position(song), 0);
}

TEST_F(Sequencer, WritesReachTheChipBeforeTheMixOfTheirWait) {
  Song* song = play(S98Writer()
                        .write(0x010, 0x80)
                        .write(0x110, 0x80)
                        .wait(1)
                        .write(0x28, 0xF0)
                        .wait(1)
                        .wait(1)
                        .write(0x28, 0x00)
                        .end()
                        .image());
  ASSERT_NE(song, nullptr);
  render(song, kBlock);
  // The three waits fill the 1323 frames exactly. The last write is absent because the stream is
  // read on only when more frames are needed, so it would come with the next block.
  EXPECT_EQ(recordingChip.events,
            (Events{writeEvent(0x010, 0x80), writeEvent(0x110, 0x80), mixEvent(441),
                    writeEvent(0x28, 0xF0), mixEvent(441), mixEvent(441)}));
  EXPECT_EQ(song->player.position(song), 30);
  EXPECT_EQ(song->framesOwed, 0);
}

TEST_F(Sequencer, WaitCutByTheBlockEndIsFinishedFirstInTheNextBlock) {
  Song* song =
      play(S98Writer().wait(1).wait(1).wait(1).write(0x28, 0xF0).wait(2).end().image());
  ASSERT_NE(song, nullptr);
  render(song, 1000);
  // 441 + 441 + 118 makes the 1000 frames asked for, which leaves 441 - 118 = 323 of the third
  // wait owed.
  EXPECT_EQ(recordingChip.mixes(), (Events{mixEvent(441), mixEvent(441), mixEvent(118)}));
  // Song time moves by the whole wait when the wait is read, so it is already 30 ms although only
  // 1000 of 1323 frames have been mixed.
  EXPECT_EQ(song->player.position(song), 30);
  EXPECT_EQ(song->framesOwed, 323);
  recordingChip.events.clear();
  render(song, 1000);
  // The owed 323 frames come before the write that follows them in the stream. The two-tick wait
  // of 882 frames then supplies the missing 677 and keeps 205 owed.
  EXPECT_EQ(recordingChip.events, (Events{mixEvent(323), writeEvent(0x28, 0xF0), mixEvent(677)}));
  EXPECT_EQ(song->player.position(song), 50);
  EXPECT_EQ(song->framesOwed, 882 - 677);
}

TEST_F(Sequencer, MultiTickWaitsAdvanceTimeAtOnce) {
  Song* song = play(S98Writer().wait(2).wait(130).end().image());
  ASSERT_NE(song, nullptr);
  render(song, 882);
  EXPECT_EQ(recordingChip.mixes(), (Events{mixEvent(882)}));
  EXPECT_EQ(song->player.position(song), 20);
  render(song, 1);
  // A single frame is enough to read the second wait, and its 130 ticks count at once: 20 + 1300 =
  // 1320 ms.
  EXPECT_EQ(song->player.position(song), 1320);
  EXPECT_EQ(song->framesOwed, 130 * 441 - 1);
}

TEST_F(Sequencer, EndWithoutLoopGivesSilenceFromThereOn) {
  Song* song = play(S98Writer().wait(1).end().image());
  ASSERT_NE(song, nullptr);
  recordingChip.output = {1000};
  const Samples first = render(song, kBlock);
  // One tick is 441 frames, thus 882 samples; from there on the block must be silent even though
  // the chip would still add 1000.
  EXPECT_TRUE(allEqual(first, 0, 882, 1000));
  EXPECT_TRUE(allEqual(first, 882, first.size(), 0));
  // -1 marks an ended song, unlike 0, which means that no frames are owed and the next command is
  // due.
  EXPECT_EQ(song->framesOwed, -1);
  // The one-tick wait takes one byte, so the cursor rests on the end byte and not behind it. That
  // lets a later seek to the end time read the end byte again.
  EXPECT_EQ(song->cursor, song->songImage + song->header.dataOffset + 1);
  recordingChip.events.clear();
  const Samples later = render(song, kBlock);
  EXPECT_TRUE(allEqual(later, 0, later.size(), 0));
  EXPECT_TRUE(recordingChip.events.empty());
  EXPECT_EQ(song->player.position(song), 10);
}

TEST_F(Sequencer, EndWithLoopGoesOnAtTheLoopPointWithoutReset) {
  Song* song =
      play(S98Writer().write(0x28, 1).wait(1).markLoop().write(0x28, 2).wait(1).end(0x02).image());
  ASSERT_NE(song, nullptr);
  recordingChip.output = {7};
  const Samples block = render(song, 4 * 441);
  EXPECT_TRUE(allEqual(block, 0, block.size(), 7));
  // The first write lies before the loop point and is sent once. Each of the three passes that
  // follow sends the second write and waits one tick, with no reset between them.
  EXPECT_EQ(recordingChip.events,
            (Events{writeEvent(0x28, 1), mixEvent(441), writeEvent(0x28, 2), mixEvent(441),
                    writeEvent(0x28, 2), mixEvent(441), writeEvent(0x28, 2), mixEvent(441)}));
  EXPECT_EQ(song->player.position(song), 40);
}

TEST_F(Sequencer, SeekBackwardsResetsAndReplaysWithoutMixing) {
  Song* song = play(
      S98Writer().write(0x28, 1).wait(1).write(0x28, 2).wait(1).write(0x28, 3).wait(1).end().image());
  ASSERT_NE(song, nullptr);
  render(song, kBlock);
  recordingChip.events.clear();
  song->player.seek(song, 15);
  // The target lies before the current 30 ms, so the song starts over with the same reset and 0x29
  // write as start. Replay stops at the first wait that reaches 15 ms, which ends at 20 ms, so the
  // third write is left for the next render.
  EXPECT_EQ(recordingChip.events, (Events{resetEvent(), writeEvent(0x29, 0x9F),
                                          writeEvent(0x28, 1), writeEvent(0x28, 2)}));
  EXPECT_EQ(song->player.position(song), 20);
  EXPECT_EQ(song->framesOwed, 0);
  recordingChip.events.clear();
  render(song, 441);
  EXPECT_EQ(recordingChip.events, (Events{writeEvent(0x28, 3), mixEvent(441)}));
}

TEST_F(Sequencer, SeekForwardLandsOnTheWaitBoundary) {
  Song* song = play(S98Writer().wait(10).write(0x28, 5).wait(1).end().image());
  ASSERT_NE(song, nullptr);
  song->player.seek(song, 50);
  // The target falls inside a wait of 100 ms. Seeking does not split waits, so it lands at the end
  // of this one, with the write behind it not yet sent.
  EXPECT_EQ(song->player.position(song), 100);
  EXPECT_EQ(song->framesOwed, 0);
  EXPECT_TRUE(recordingChip.events.empty());
  render(song, 441);
  EXPECT_EQ(recordingChip.events, (Events{writeEvent(0x28, 5), mixEvent(441)}));
}

TEST_F(Sequencer, SeekToTheCurrentTimeDropsTheRestOfTheWait) {
  Song* song = play(S98Writer().wait(1).wait(1).wait(1).write(0x28, 9).wait(1).end().image());
  ASSERT_NE(song, nullptr);
  render(song, 1000);
  recordingChip.events.clear();
  song->player.seek(song, 30);
  // The time already stands at 30 ms, so the seek neither resets nor replays; it only drops the
  // 323 frames still owed.
  EXPECT_TRUE(recordingChip.events.empty());
  EXPECT_EQ(song->framesOwed, 0);
  render(song, 441);
  EXPECT_EQ(recordingChip.events, (Events{writeEvent(0x28, 9), mixEvent(441)}));
}

TEST_F(Sequencer, SeekPastTheEndOfALoopingSongEndsIt) {
  Song* song = play(S98Writer().wait(1).markLoop().wait(1).end().image());
  ASSERT_NE(song, nullptr);
  song->player.seek(song, 100000);
  EXPECT_EQ(song->framesOwed, -1);
  // A seek does not follow the loop: the time stops at 20 ms, the sum of both waits, rather than
  // going round until 100000 ms is reached.
  EXPECT_EQ(song->player.position(song), 20);
  const Samples block = render(song, kBlock);
  EXPECT_TRUE(allEqual(block, 0, block.size(), 0));
  EXPECT_TRUE(recordingChip.mixes().empty());

  // A seek to exactly the end time reads the end byte again and follows the loop.
  song->player.seek(song, 20);
  render(song, 441);
  EXPECT_EQ(recordingChip.mixes(), (Events{mixEvent(441)}));
  EXPECT_EQ(song->player.position(song), 30);

  // A seek to an earlier time plays again from the start.
  song->player.seek(song, 100000);
  song->player.seek(song, 5);
  EXPECT_EQ(song->framesOwed, 0);
  EXPECT_EQ(song->player.position(song), 10);
}

TEST_F(Sequencer, SamplesAreClampedTo16Bits) {
  Song* song = play(S98Writer().wait(1).end().image());
  ASSERT_NE(song, nullptr);
  // Eight values for the eight samples of four frames. They take each limit exactly, one step
  // beyond it and far beyond it, so both a missing clamp and one that is off by one would show.
  recordingChip.output = {40000, -40000, 32767, -32768, 32768, -32769, 0, -1};
  const Samples block = render(song, 4);
  EXPECT_EQ(block, (Samples{32767, -32768, 32767, -32768, 32767, -32768, 0, -1}));
}

TEST_F(Sequencer, RenderOfNoFramesChangesNothing) {
  Song* song = play(S98Writer().write(0x28, 1).wait(1).end().image());
  ASSERT_NE(song, nullptr);
  int16_t guard[2] = {0x1234, 0x1234};
  song->player.render(song, guard, 0);
  // A negative count must be treated like zero, with no write to the buffer and no command read.
  song->player.render(song, guard, -5);
  EXPECT_EQ(guard[0], 0x1234);
  EXPECT_TRUE(recordingChip.events.empty());
  EXPECT_EQ(song->cursor, song->songImage + song->header.dataOffset);
}

TEST_F(Sequencer, BlockLargerThanTheAccumulatorIsMixedInPieces) {
  // The one wait is longer than the whole block, so any split in the mixes comes from the
  // accumulator's size and not from the stream.
  Song* song = play(S98Writer().wait(1002).end().image());
  ASSERT_NE(song, nullptr);
  recordingChip.output = {3};
  const int32_t frames = kMixAccumulatorFrames * 2 + 5;
  // One frame more than render is asked for; its filler must survive, which shows that the last
  // piece stops at the block's end.
  Samples block(size_t(frames + 1) * 2, 0x5555);
  song->player.render(song, block.data(), frames);
  EXPECT_EQ(recordingChip.mixes(),
            (Events{mixEvent(kMixAccumulatorFrames), mixEvent(kMixAccumulatorFrames), mixEvent(5)}));
  EXPECT_TRUE(allEqual(block, 0, size_t(frames) * 2, 3));
  EXPECT_TRUE(allEqual(block, size_t(frames) * 2, block.size(), 0x5555));
}

TEST_F(Sequencer, LongestWaitKeepsFramesAndTimeInRange) {
  // The five count bytes hold 35 one bits, more than a 32-bit number can take. The wait is held to
  // kMaxWaitTicks, whose time and frames still fit their fields.
  Song* song = play(S98Writer().raw({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).end().image());
  ASSERT_NE(song, nullptr);
  render(song, kBlock);
  EXPECT_EQ(song->player.position(song), kMaxWaitTicks * 10);
  EXPECT_EQ(song->framesOwed, kMaxWaitTicks * 441 - kBlock);
}

TEST_F(Sequencer, SongTimeStopsAtItsLargestValue) {
  Song* song = play(S98Writer().markLoop().wait(1000).end().image());
  ASSERT_NE(song, nullptr);
  // Set directly, as playing this far would take weeks of song time. The next wait adds 10000 ms
  // and would overflow, so the time must stay at INT32_MAX.
  song->timeMs = INT32_MAX - 5;
  render(song, 1);
  EXPECT_EQ(song->player.position(song), INT32_MAX);
  song->player.seek(song, INT32_MAX);
  EXPECT_EQ(song->player.position(song), INT32_MAX);
  // The target equals the time that was held at its limit, so this seek counts as one to the
  // current time and drops the rest of the wait.
  EXPECT_EQ(song->framesOwed, 0);
}

TEST_F(Sequencer, StopDetaches) {
  Song* song = play(S98Writer().wait(1).end().image());
  ASSERT_NE(song, nullptr);
  render(song, 100);
  song->player.stop(song);
  // Stop brings back the state of a freshly loaded song: no cursor, time zero, nothing owed, and
  // silence from render whatever the chip would add.
  EXPECT_EQ(song->cursor, nullptr);
  EXPECT_EQ(song->player.position(song), 0);
  EXPECT_EQ(song->framesOwed, 0);
  recordingChip.output = {9};
  const Samples block = render(song, 100);
  EXPECT_TRUE(allEqual(block, 0, block.size(), 0));
}

// Images whose stream leads outside the image, or whose loop lets no time pass. Each is played,
// sought and played again; the sanitizer build shows that nothing outside the image is read.
struct HostileImage {
  const char* name;
  Bytes image;
  int32_t endTimeMs;  // where the song ends
  friend void PrintTo(const HostileImage& h, std::ostream* out) { *out << h.name; }
};

// The image is taken by value, so the caller's bytes, such as kLooping, stay as they were.
Bytes withHeaderField(Bytes image, size_t at, uint32_t value) {
  putLe32(image, at, value);
  return image;
}

class HostileSong : public Sequencer, public testing::WithParamInterface<HostileImage> {};

TEST_P(HostileSong, EndsWithoutLeavingTheImage) {
  Song* song = play(GetParam().image);
  ASSERT_NE(song, nullptr);
  // Four blocks are 120 ms, well past the latest end time of 30 ms, so each song has to end by
  // itself within them.
  for (int i = 0; i < 4; ++i) render(song, kBlock);
  EXPECT_EQ(song->framesOwed, -1);
  EXPECT_EQ(song->player.position(song), GetParam().endTimeMs);
  // The cursor may equal the address just past the image, where a stream without an end byte
  // stops, but may not go beyond it.
  EXPECT_LE(song->cursor, song->songImage + song->imageLength);
  // Going back to 0 and then far forward takes the seek path over the same stream, which has to
  // end at the same time as render did.
  song->player.seek(song, 0);
  song->player.seek(song, 1000000);
  EXPECT_EQ(song->framesOwed, -1);
  EXPECT_EQ(song->player.position(song), GetParam().endTimeMs);
  EXPECT_LE(song->cursor, song->songImage + song->imageLength);
  render(song, kBlock);
}

const Bytes kLooping = S98Writer().wait(1).markLoop().write(0x28, 1).wait(1).end().image();

// Header offset 20 holds where the data starts and 24 where the loop starts. The end times are the
// waits read before the stream breaks off: noEndByte adds 10 and 20 ms, loopPastEnd has its two
// waits of 10 ms and then no valid place to go on, and a command cut off by the image's end adds
// nothing to the 10 ms before it. A loop that lets no time pass ends the song as well, since it
// could otherwise go round forever without filling a frame.
INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileSong,
    testing::Values(
        HostileImage{"dataOffsetPastEnd",
                     withHeaderField(S98Writer().wait(1).end().image(), 20, 5000), 0},
        HostileImage{"noEndByte", S98Writer().write(0x28, 1).wait(1).wait(2).image(), 30},
        HostileImage{"cutOffCount", S98Writer().wait(1).raw({0xFE, 0x80}).image(), 10},
        HostileImage{"cutOffWrite", S98Writer().wait(1).raw({0x01, 0x28}).image(), 10},
        HostileImage{"loopToItsOwnEnd", S98Writer().wait(1).markLoop().end().image(), 10},
        HostileImage{"loopWithoutWait",
                     S98Writer().wait(1).markLoop().write(0x28, 1).write(0x28, 2).end().image(),
                     10},
        HostileImage{"loopPastEnd", withHeaderField(kLooping, 24, 9999), 20},
        HostileImage{"loopIntoCutOffCount",
                     S98Writer().wait(1).markLoop().raw({0xFE, 0xFF}).image(), 10}),
    [](const testing::TestParamInfo<HostileImage>& info) { return std::string(info.param.name); });
}  // namespace
