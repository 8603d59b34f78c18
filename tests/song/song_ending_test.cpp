// Songs that end: the loop played a set number of times, the fade that follows, the lengths
// that song information gives for them, and seeking into a later pass or into the fade.
#include <gtest/gtest.h>

#include <vector>

#include "recorded_songs.h"
#include "recording_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song/song_info.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
using Events = std::vector<ChipEvent>;
using Samples = std::vector<int16_t>;
constexpr int32_t kBlock = 1323;
constexpr int16_t kLevel = 16000;

class SongEnding : public testing::Test {
 protected:
  RecordingChip recordingChip;  // handed to every song the test loads
  RecordedSongs songs{recordingChip};

  Song* load(const Bytes& image, song::SongEnding ending) {
    Song* song = songs.load(image);
    if (song != nullptr) song->ending = ending;
    return song;
  }
  Song* play(const Bytes& image, song::SongEnding ending) {
    Song* song = load(image, ending);
    if (song != nullptr) song->player.start(song);
    recordingChip.events.clear();
    return song;
  }
  static Samples render(Song* song, int32_t frames) {
    Samples block(size_t(frames) * 2, 0x5555);
    song->player.render(song, block.data(), frames);
    return block;
  }
  // Renders block after block until the song has ended; the frames the chip mixed on the way.
  int64_t framesUntilEnd(Song* song) {
    const int64_t before = recordingChip.framesMixed;
    for (int i = 0; i < 10000 && song->player.hasEnded(song) == 0; ++i) render(song, kBlock);
    return recordingChip.framesMixed - before;
  }
};

// First pass 5 ticks, of which the last 2 are the loop stretch.
Bytes loopingSong() {
  return S98Writer().write(0x28, 1).wait(3).markLoop().write(0x28, 2).wait(1).wait(1).end().image();
}

TEST_F(SongEnding, LengthsAndRenderedTimeFollowTheArithmetic) {
  struct Case {
    const char* what;
    Bytes image;
    song::SongEnding ending;
    SongLengths lengths;
  };
  const Case cases[] = {
      {"loop twice, 1 s fade", loopingSong(), {2, 1}, {50, 20, 50 + 20 + 1000}},
      {"loop once, 1 s fade", loopingSong(), {1, 1}, {50, 20, 50 + 1000}},
      {"loop three times, no fade", loopingSong(), {3, 0}, {50, 20, 50 + 2 * 20}},
      {"no loop point", S98Writer().wait(3).end().image(), {2, 1}, {30, -1, 30}},
      {"loop stretch without a wait",
       S98Writer().wait(3).markLoop().write(0x28, 2).end().image(),
       {2, 1},
       {30, -1, 30}},
      {"song of length 0", S98Writer().end().image(), {2, 1}, {0, -1, 0}},
      {"loop point outside the image", [] {
         Bytes image = S98Writer().wait(3).end().image();
         putLe32(image, 24, 0x10000);
         return image;
       }(), {2, 1}, {30, -1, 30}},
  };
  for (const Case& c : cases) {
    Song* song = play(c.image, c.ending);
    ASSERT_NE(song, nullptr) << c.what;
    const SongLengths lengths = measureSongLengths(song);
    EXPECT_EQ(lengths.firstPassMs, c.lengths.firstPassMs) << c.what;
    EXPECT_EQ(lengths.loopMs, c.lengths.loopMs) << c.what;
    EXPECT_EQ(lengths.fullMs, c.lengths.fullMs) << c.what;
    EXPECT_EQ(framesUntilEnd(song), int64_t(c.lengths.fullMs) * 441 / 10) << c.what;
    EXPECT_EQ(song->player.hasEnded(song), 1) << c.what;
  }
}

TEST_F(SongEnding, EndlessSongsKeepTheirFirstPassAsLength) {
  Song* song = play(loopingSong(), {0, 8});
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(measureSongLengths(song).fullMs, 50);
  for (int i = 0; i < 100; ++i) render(song, kBlock);
  EXPECT_EQ(song->player.hasEnded(song), 0);
}

// The fade begins at the frame where the last pass ends, falls by one step a frame from full
// level, and the frame after its last is silent: no frame changes by more than one step.
TEST_F(SongEnding, FadeFallsLinearlyFrameByFrameToSilence) {
  Song* song = play(loopingSong(), {2, 1});
  ASSERT_NE(song, nullptr);
  recordingChip.output = {kLevel, -kLevel};
  const int32_t fadeStart = 7 * 441;
  const int32_t fadeFrames = 44100;
  const Samples out = render(song, fadeStart + fadeFrames + 100);
  for (int32_t frame = 0; frame < fadeStart; ++frame) {
    ASSERT_EQ(out[2 * frame], kLevel) << frame;
  }
  int32_t biggestStep = 0;
  for (int32_t k = 0; k < fadeFrames; ++k) {
    const int32_t frame = fadeStart + k;
    const int32_t level = fadeFrames - k;
    ASSERT_EQ(out[2 * frame], int16_t(int64_t(kLevel) * level / fadeFrames)) << k;
    ASSERT_EQ(out[2 * frame + 1], int16_t(int64_t(-kLevel) * level / fadeFrames)) << k;
    const int32_t step = out[2 * frame - 2] - out[2 * frame];
    biggestStep = step > biggestStep ? step : biggestStep;
  }
  EXPECT_LE(biggestStep, kLevel / fadeFrames + 1);
  for (int32_t frame = fadeStart + fadeFrames; frame < fadeStart + fadeFrames + 100; ++frame) {
    ASSERT_EQ(out[2 * frame], 0) << frame;
    ASSERT_EQ(out[2 * frame + 1], 0) << frame;
  }
  EXPECT_EQ(song->player.hasEnded(song), 1);
}

// The looping song with its loop stretch written out six times and no loop point.
Bytes unrolledSong() {
  S98Writer writer;
  writer.write(0x28, 1).wait(3);
  for (int pass = 0; pass < 6; ++pass) writer.write(0x28, 2).wait(1).wait(1);
  return writer.end().image();
}

TEST_F(SongEnding, SeekIntoTheSecondPassReplaysWhatAStraightStreamWould) {
  for (int32_t target : {45, 50, 55, 65, 75}) {
    Song* looping = play(loopingSong(), {3, 1});
    ASSERT_NE(looping, nullptr);
    render(looping, kBlock);
    looping->player.seek(looping, target);
    const int32_t landed = looping->player.position(looping);
    render(looping, 441 * 3);
    const Events afterLooping = recordingChip.events;
    recordingChip.clear();

    Song* straight = play(unrolledSong(), {0, 8});
    ASSERT_NE(straight, nullptr);
    render(straight, kBlock);
    straight->player.seek(straight, target);
    EXPECT_EQ(straight->player.position(straight), landed) << target;
    render(straight, 441 * 3);
    EXPECT_EQ(recordingChip.events, afterLooping) << target;
    recordingChip.clear();
  }
}

// From a seek inside the fade, or one back from the end, the frames come at the level a
// straight render gives them at the same place.
TEST_F(SongEnding, SeekIntoTheFadeLandsAtTheStraightRendersLevel) {
  recordingChip.output = {kLevel, -kLevel};
  Song* song = play(loopingSong(), {1, 1});
  ASSERT_NE(song, nullptr);
  const Samples straight = render(song, 5 * 441 + 44100 + 441);
  ASSERT_EQ(song->player.hasEnded(song), 1);
  for (int32_t target : {500, 995, 30, 0, 1500, 1030}) {
    song->player.seek(song, target);
    const int32_t landed = song->player.position(song);
    const Samples after = render(song, 441);
    const size_t at = size_t(landed) * 441 / 10 * 2;
    for (size_t i = 0; i < after.size(); ++i) {
      const int16_t expected = at + i < straight.size() ? straight[at + i] : 0;
      ASSERT_EQ(after[i], expected) << "target " << target << " sample " << i;
    }
  }
  song->player.seek(song, 2000);
  EXPECT_EQ(song->player.hasEnded(song), 1);
  song->player.seek(song, 10);
  EXPECT_EQ(song->player.hasEnded(song), 0);
}
}  // namespace
