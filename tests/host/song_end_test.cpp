// Songs that end, as the host sees them: the end-of-file message posted to its window once the
// output has played what it was given, exactly once; at once for a file that cannot be loaded;
// and again after a seek back from the end has played the song out once more.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/in_module.h"
#include "host/module_state.h"
#include "host/playback.h"
#include "recording_host.h"
#include "song/song_ending.h"
#include "support/s98_writer.h"

using namespace host;
using namespace song;

namespace {

constexpr int kEndOfFile = WM_USER + 2;
constexpr int kBlockFrames = 1323;

class SongEndPlayback : public testing::Test {
 protected:
  void SetUp() override {
    recordingHost.attach(inModule, 1 << 30);
    moduleState.songSettings.ending = {2, 0};
  }
  void TearDown() override {
    recordingHost.release();
    Stop();
    moduleState.songSettings.ending = kDefaultSongEnding;
  }
  static size_t indexOf(const std::vector<HostCall>& calls, const std::string& name) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].name == name) return i;
    }
    return calls.size();
  }
  static size_t lastIndexOf(const std::vector<HostCall>& calls, const std::string& name) {
    for (size_t i = calls.size(); i-- > 0;) {
      if (calls[i].name == name) return i;
    }
    return calls.size();
  }
  static int framesWritten() {
    int bytes = 0;
    for (const HostCall& write : recordingHost.callsNamed("Write")) bytes += write.arguments[0];
    return bytes / 4;
  }
};

// 100 ms without a loop.
TempFile shortSong() {
  S98Writer writer;
  for (int tick = 0; tick < 10; ++tick) writer.write(0x28, 0x00).wait(1);
  return writeS98(writer.end().image());
}

TEST_F(SongEndPlayback, EndIsPostedOnceAfterTheOutputHasPlayedOut) {
  TempFile song = shortSong();
  ASSERT_EQ(Play(song.path().c_str()), 0);
  EXPECT_EQ(GetLength(), 100);
  ASSERT_TRUE(recordingHost.waitForCalls("IsPlaying", 3));
  EXPECT_TRUE(recordingHost.callsNamed("PostMessage").empty()) << "posted while still playing";
  recordingHost.setPlaying(0);
  ASSERT_TRUE(recordingHost.waitForCalls("PostMessage"));
  // The thread goes on waiting for the stop; a second message would come within its next waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Stop();

  const std::vector<HostCall> calls = recordingHost.calls();
  EXPECT_EQ(recordingHost.callsNamed("PostMessage"),
            (std::vector<HostCall>{call("PostMessage", {kEndOfFile, 0, 0})}));
  EXPECT_LT(lastIndexOf(calls, "Write"), indexOf(calls, "IsPlaying"));
  EXPECT_LT(lastIndexOf(calls, "IsPlaying"), indexOf(calls, "PostMessage"));
  EXPECT_LT(indexOf(calls, "PostMessage"), indexOf(calls, "Close"));
  // Every block up to the one the song ended in, and nothing after it.
  EXPECT_EQ(framesWritten(), (4410 + kBlockFrames - 1) / kBlockFrames * kBlockFrames);
}

TEST_F(SongEndPlayback, LoopingSongPlaysItsPassesAndItsLengthIsTheirSum) {
  S98Writer writer;
  writer.write(0x28, 0x00).wait(10).markLoop();
  for (int tick = 0; tick < 20; ++tick) writer.write(0x28, 0x00).wait(1);
  TempFile song = writeS98(writer.end().image());
  recordingHost.setPlaying(0);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  EXPECT_EQ(GetLength(), 300 + 200);
  ASSERT_TRUE(recordingHost.waitForCalls("PostMessage"));
  EXPECT_EQ(framesWritten(), (22050 + kBlockFrames - 1) / kBlockFrames * kBlockFrames);
}

TEST_F(SongEndPlayback, FileThatCannotBeLoadedIsReportedAtOnce) {
  ASSERT_EQ(Play("/no/such/folder/song.s98"), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("PostMessage"));
  Stop();
  EXPECT_EQ(recordingHost.calls(), (std::vector<HostCall>{call("PostMessage", {kEndOfFile, 0, 0})}));
}

TEST_F(SongEndPlayback, SeekBackFromTheEndPlaysOnAndReportsTheNextEnd) {
  TempFile song = shortSong();
  recordingHost.setPlaying(0);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("PostMessage"));
  const size_t writesBefore = recordingHost.callsNamed("Write").size();
  SetOutputTime(50);
  ASSERT_TRUE(recordingHost.waitForCalls("PostMessage", 2));
  Stop();
  EXPECT_EQ(recordingHost.callsNamed("Flush"), (std::vector<HostCall>{call("Flush", {50})}));
  EXPECT_EQ(recordingHost.callsNamed("Write").size(), writesBefore + 2);
}

}  // namespace
