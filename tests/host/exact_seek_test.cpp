// Seeks with ExactSeek on, against the recording host: whatever seeks came before (forward,
// back, several in a row, while paused, into a long wait, into the second pass or the fade), the
// output after the last one is the straight play's from frame floor(target x 44.1) on; a stop
// during a long seek ends the thread without waiting for the seek.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "chip/sound_chip.h"
#include "host/in_module.h"
#include "host/module_state.h"
#include "host/playback.h"
#include "recording_host.h"
#include "support/looping_song.h"
#include "support/s98_writer.h"
#include "ym2608/sine_voice.h"

using namespace host;

namespace {

constexpr int kPlentyOfRoom = 1 << 30;
constexpr size_t kBytesPerFrame = 4;
// Compared after each seek: up to two seconds of output.
constexpr size_t kComparedBytes = 2 * 44100 * kBytesPerFrame;

size_t byteAtMs(int ms) { return size_t(int64_t(ms) * 441 / 10) * kBytesPerFrame; }

class ExactSeek : public testing::Test {
 protected:
  void SetUp() override {
    chip::chipInit(3993600, 44100, true, "");
    moduleState.settings.exactSeek = true;
    moduleState.settings.songs.ending = {2, 1};  // two passes of the loop and a 1 s fade
    recordingHost.attach(inModule, kPlentyOfRoom);
  }
  void TearDown() override {
    recordingHost.release();
    Stop();
    moduleState.settings = chip::kDefaultModuleSettings;
  }

  // The first `bytes` of the song played straight through.
  static std::vector<char> straight(const std::string& path, size_t bytes) {
    recordingHost.attach(inModule, kPlentyOfRoom);
    EXPECT_EQ(Play(path.c_str()), 0);
    EXPECT_TRUE(recordingHost.waitForWritten(bytes));
    Stop();
    std::vector<char> written = recordingHost.writtenSinceFlush();
    written.resize(bytes);
    return written;
  }

  // Seeks to `target` and waits until that seek has been carried out (its Flush made) and
  // `bytes` more have been written.
  static std::vector<char> afterSeek(int target, size_t bytes) {
    const size_t flushes = recordingHost.callsNamed("Flush").size();
    SetOutputTime(target);
    EXPECT_TRUE(recordingHost.waitForCalls("Flush", flushes + 1));
    EXPECT_TRUE(recordingHost.waitForWritten(bytes));
    std::vector<char> written = recordingHost.writtenSinceFlush();
    written.resize(bytes);
    return written;
  }

  static std::vector<char> slice(const std::vector<char>& bytes, int ms, size_t length) {
    const size_t from = byteAtMs(ms);
    return std::vector<char>(bytes.begin() + long(from), bytes.begin() + long(from + length));
  }
};

TEST_F(ExactSeek, EachTargetGivesTheStraightPlaysTail) {
  const TempFile song = writeS98(loopingNotesSong());
  const int endMs = 1500 + 500 + 1000;
  const std::vector<char> whole = straight(song.path(), byteAtMs(endMs));
  recordingHost.attach(inModule, kPlentyOfRoom);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForWritten(kComparedBytes / 4));
  // Forward and back: the first pass, the second pass at an odd millisecond, the fade.
  for (int target : {123, 1701, 901, 7, 2599, 1333}) {
    const size_t bytes = std::min(kComparedBytes / 4, byteAtMs(endMs) - byteAtMs(target));
    EXPECT_EQ(afterSeek(target, bytes), slice(whole, target, bytes)) << "target " << target;
  }
  // Seeks in a row before the thread looks, and while paused: the last one counts.
  Pause();
  SetOutputTime(2000);
  SetOutputTime(300);
  UnPause();
  EXPECT_EQ(afterSeek(1234, kComparedBytes / 4), slice(whole, 1234, kComparedBytes / 4));
}

// A tone held by one 3 s wait, sought to 1 s: the output sounds on from inside the wait.
TEST_F(ExactSeek, LandsInsideALongWait) {
  S98Writer writer;
  writer.write(0x29, 0x9F);
  writeSineVoice([&writer](uint32_t a, uint32_t d) { writer.write(a, uint8_t(d)); }, 0, 1000, 4);
  writer.write(0x28, keyAllOperators(0, true)).wait(300);
  TempFile file = writeS98(writer.end().image());
  const std::vector<char> whole = straight(file.path(), byteAtMs(3000));
  recordingHost.attach(inModule, kPlentyOfRoom);
  ASSERT_EQ(Play(file.path().c_str()), 0);
  const size_t bytes = byteAtMs(3000) - byteAtMs(1000);
  const std::vector<char> tail = afterSeek(1000, bytes);
  EXPECT_EQ(tail, slice(whole, 1000, bytes));
  EXPECT_NE(tail, std::vector<char>(bytes, 0));
}

// A seek an hour into an endless song, then Stop: the thread ends between two slices of the
// seek rather than after it (an hour of music takes several seconds to run through).
TEST_F(ExactSeek, StopDuringALongSeekEndsTheThread) {
  moduleState.settings.songs.ending = song::kDefaultSongEnding;
  S98Writer writer;
  writer.write(0x29, 0x9F).markLoop();
  for (int i = 0; i < 50; ++i) writer.write(0x28, keyAllOperators(0, i % 2 == 0)).wait(2);
  TempFile file = writeS98(writer.end().image());
  ASSERT_EQ(Play(file.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write"));
  const size_t flushes = recordingHost.callsNamed("Flush").size();
  SetOutputTime(3600 * 1000);
  ASSERT_TRUE(recordingHost.waitForCalls("Flush", flushes + 1));
  const auto before = std::chrono::steady_clock::now();
  Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_EQ(playThreadHandle.load(), nullptr);
}

}  // namespace
