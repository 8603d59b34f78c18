// Playback through the module's entries against the recording host: the play thread's set-up,
// block loop and teardown in order, the DSP hook's block sizes, seek, stop at every stage,
// pause, a second Play while one plays, files that cannot be played, and the pass-through
// entries. Every wait is on the recording host's log, bounded in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/file_info.h"
#include "host/in_module.h"
#include "host/playback.h"
#include "recording_host.h"
#include "support/s98_writer.h"

using namespace host;

namespace {

constexpr int kBlockBytes = 1323 * 4;
constexpr int kPlentyOfRoom = 1 << 30;

// A song of `seconds` seconds: a register write every tick, so that song time moves on with
// every block.
TempFile songFile(uint32_t seconds) {
  S98Writer writer;
  writer.title("Test");
  for (uint32_t tick = 0; tick < seconds * 100; ++tick) writer.write(0x28, 0x00).wait(1);
  return writeS98(writer.end().image());
}

// With endless songs (the default) nothing asks whether the output still plays, and nothing is
// posted to the host's window.
const std::vector<std::string> kNeverCalled = {"SAGetMode", "SAAdd",          "VSAGetMode",
                                               "VSAAdd",    "IsPlaying",      "GetWrittenTime",
                                               "PostMessage"};

class Playback : public testing::Test {
 protected:
  void SetUp() override { recordingHost.attach(inModule, kPlentyOfRoom); }
  void TearDown() override {
    recordingHost.release();
    Stop();
    for (const std::string& name : kNeverCalled) {
      EXPECT_TRUE(recordingHost.callsNamed(name).empty()) << name << " was called";
    }
  }

  // Runs Stop on a thread of its own, and returns once its stop request is posted.
  std::thread stopFromAnotherThread() {
    std::thread stopper([] { Stop(); });
    while ((requestFlags.load() & kStopRequest) == 0) std::this_thread::yield();
    return stopper;
  }

  static std::vector<std::string> names(const std::vector<HostCall>& calls) {
    std::vector<std::string> result;
    for (const HostCall& c : calls) result.push_back(c.name);
    return result;
  }
  static size_t indexOf(const std::vector<HostCall>& calls, const std::string& name,
                        size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i) {
      if (calls[i].name == name) return i;
    }
    return calls.size();
  }
};

TEST_F(Playback, SetUpBlockLoopAndTeardownInOrder) {
  TempFile song = songFile(2);
  recordingHost.setRoom(2 * kBlockBytes);  // two blocks fit, then the output is full
  ASSERT_EQ(Play(song.path().c_str()), 0);
  EXPECT_EQ(GetLength(), 2000);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 2));
  ASSERT_TRUE(recordingHost.waitForCalls("CanWrite", 6));  // waiting for room after block 3
  Stop();
  EXPECT_EQ(playThreadHandle.load(), nullptr);

  const std::vector<HostCall> calls = recordingHost.calls();
  const std::vector<HostCall> opening(calls.begin(), calls.begin() + 10);
  const std::vector<HostCall> expected = {
      call("Open", {44100, 2, 16, 0, 0}),
      call("SetInfo", {0, 44, 2, 0}),
      call("SAVSAInit", {100, 44100}),
      call("VSASetInfo", {44100, 2}),
      call("SAAddPCMData", {2, 16, 0, THREAD_PRIORITY_NORMAL}),
      call("VSAAddPCMData", {2, 16, 0}),
      call("dsp_isactive"),
      call("CanWrite"),
      call("CanWrite"),
      call("Write", {kBlockBytes}),
  };
  EXPECT_EQ(opening, expected);
  EXPECT_EQ(std::vector<HostCall>(calls.end() - 2, calls.end()),
            (std::vector<HostCall>{call("Close"), call("SAVSADeInit")}));
  EXPECT_EQ(recordingHost.callsNamed("Write").size(), 2u);

  // Each block's timestamp goes to both visualisation hooks, and song time only moves on.
  const std::vector<HostCall> spectrum = recordingHost.callsNamed("SAAddPCMData");
  const std::vector<HostCall> wave = recordingHost.callsNamed("VSAAddPCMData");
  ASSERT_EQ(spectrum.size(), wave.size());
  for (size_t i = 0; i < spectrum.size(); ++i) {
    EXPECT_EQ(spectrum[i].arguments[2], wave[i].arguments[2]);
    if (i > 0) {
      EXPECT_GT(spectrum[i].arguments[2], spectrum[i - 1].arguments[2]);
    }
  }
}

TEST_F(Playback, SongPastItsEndKeepsWritingWithTheEndAsTimestamp) {
  S98Writer writer;
  for (int tick = 0; tick < 10; ++tick) writer.write(0x28, 0x00).wait(1);
  TempFile song = writeS98(writer.end().image());
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 20));
  Stop();
  EXPECT_EQ(GetLength(), 100);
  const std::vector<HostCall> spectrum = recordingHost.callsNamed("SAAddPCMData");
  ASSERT_GE(spectrum.size(), 20u);
  for (size_t i = 10; i < spectrum.size(); ++i) EXPECT_EQ(spectrum[i].arguments[2], 100);
  for (const HostCall& write : recordingHost.callsNamed("Write")) {
    EXPECT_EQ(write, call("Write", {kBlockBytes}));
  }
}

TEST_F(Playback, DspHookDecidesTheBytesOfEachBlockInWritesOfAtMost8192) {
  struct Case {
    int framesOut;
    std::vector<int> writesOfABlock;
  };
  // Beyond twice the block the buffer has no more room: the block is held to what it holds. A
  // block over 8,192 bytes, the most an output module takes at once, goes in two Writes.
  const Case cases[] = {{2646, {8192, 2392}}, {1323, {kBlockBytes}}, {2048, {8192}},
                        {100, {400}},         {5000, {8192, 2392}},  {-3, {0}}};
  TempFile song = songFile(2);
  for (const Case& c : cases) {
    recordingHost.attach(inModule, kPlentyOfRoom);
    recordingHost.setDsp(true, c.framesOut);
    ASSERT_EQ(Play(song.path().c_str()), 0);
    ASSERT_TRUE(recordingHost.waitForCalls("dsp_dosamples", 4));
    Stop();
    const std::vector<HostCall> dsp = recordingHost.callsNamed("dsp_dosamples");
    EXPECT_EQ(dsp[0], call("dsp_dosamples", {1323, 16, 2, 44100}));
    // Whole blocks, one after another, in the same pieces each time.
    const std::vector<HostCall> writes = recordingHost.callsNamed("Write");
    ASSERT_GE(writes.size(), 3 * c.writesOfABlock.size()) << "DSP frames " << c.framesOut;
    for (size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i], call("Write", {c.writesOfABlock[i % c.writesOfABlock.size()]}))
          << "DSP frames " << c.framesOut << ", Write " << i;
    }
  }
}

// Between the pieces of one block the thread waits for room as for a block, and a stop or a
// seek that comes meanwhile leaves the rest of the block unwritten.
TEST_F(Playback, StopAndSeekAreHonouredBetweenThePiecesOfABlock) {
  TempFile song = songFile(10);
  for (bool seek : {false, true}) {
    recordingHost.attach(inModule, 8192);  // room for the first piece only
    recordingHost.setDsp(true, 2646);
    ASSERT_EQ(Play(song.path().c_str()), 0);
    ASSERT_TRUE(recordingHost.waitForCalls("Write", 1));
    ASSERT_TRUE(recordingHost.waitForCalls("CanWrite", 4));  // waiting for room for the rest
    if (seek) {
      SetOutputTime(500);
      ASSERT_TRUE(recordingHost.waitForCalls("Flush", 1));
    }
    Stop();
    const std::vector<HostCall> calls = recordingHost.calls();
    EXPECT_EQ(recordingHost.callsNamed("Write"), (std::vector<HostCall>{call("Write", {8192})}));
    if (seek) {
      const size_t flush = indexOf(calls, "Flush");
      ASSERT_LT(flush, calls.size());
      EXPECT_EQ(calls[flush], call("Flush", {500}));
      EXPECT_GT(flush, indexOf(calls, "Write"));
    } else {
      EXPECT_TRUE(recordingHost.callsNamed("Flush").empty());
    }
  }
}

TEST_F(Playback, OpenFailureEndsTheThreadWithoutCallingTheHookOrClose) {
  TempFile song = songFile(1);
  recordingHost.setOpenResult(-1);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  waitForPlayThreadEnd();
  EXPECT_EQ(recordingHost.calls(), (std::vector<HostCall>{call("Open", {44100, 2, 16, 0, 0})}));
}

TEST_F(Playback, FilesThatCannotBePlayedOpenNothing) {
  TempFile notS98(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  TempFile empty(Bytes{});
  for (const std::string& name : {std::string("/no/such/file.s98"), notS98.path(), empty.path(),
                                  std::string("/tmp")}) {
    ASSERT_EQ(Play(name.c_str()), 0) << name;
    EXPECT_EQ(GetLength(), 0) << name;
    waitForPlayThreadEnd();
    Stop();
    EXPECT_TRUE(recordingHost.calls().empty()) << name;
  }
}

TEST_F(Playback, TwoSeeksBeforeTheThreadLooksGiveOneSeekAndTheBlockIsDropped) {
  TempFile song = songFile(10);
  recordingHost.holdIn("SAAddPCMData");
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitUntilHeld("SAAddPCMData"));
  SetOutputTime(3000);
  SetOutputTime(5000);
  recordingHost.release();
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 1));
  Stop();

  const std::vector<HostCall> calls = recordingHost.calls();
  EXPECT_EQ(recordingHost.callsNamed("Flush"), (std::vector<HostCall>{call("Flush", {5000})}));
  const size_t flush = indexOf(calls, "Flush");
  EXPECT_EQ(indexOf(calls, "Write"), indexOf(calls, "Write", flush)) << "a block before the seek "
                                                                        "was written";
  const size_t nextBlock = indexOf(calls, "SAAddPCMData", flush);
  ASSERT_LT(nextBlock, calls.size());
  EXPECT_EQ(calls[nextBlock].arguments[2], 5000);
}

TEST_F(Playback, SeekBackRewindsTheSong) {
  TempFile song = songFile(10);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 40));
  SetOutputTime(90);
  ASSERT_TRUE(recordingHost.waitForCalls("Flush", 1));
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 42));
  Stop();
  const std::vector<HostCall> calls = recordingHost.calls();
  const size_t nextBlock = indexOf(calls, "SAAddPCMData", indexOf(calls, "Flush"));
  ASSERT_LT(nextBlock, calls.size());
  EXPECT_EQ(calls[nextBlock].arguments[2], 90);
}

TEST_F(Playback, StopWhileStartingRendersOneBlockAndWritesNothing) {
  TempFile song = songFile(1);
  recordingHost.holdIn("Open");
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitUntilHeld("Open"));
  std::thread stopper = stopFromAnotherThread();
  recordingHost.release();
  stopper.join();
  EXPECT_EQ(names(recordingHost.calls()),
            (std::vector<std::string>{"Open", "SetInfo", "SAVSAInit", "VSASetInfo", "SAAddPCMData",
                                      "VSAAddPCMData", "dsp_isactive", "CanWrite", "Close",
                                      "SAVSADeInit"}));
}

TEST_F(Playback, SeekAndStopPendingTogetherStopWithoutSeeking) {
  TempFile song = songFile(5);
  recordingHost.holdIn("SAAddPCMData");
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitUntilHeld("SAAddPCMData"));
  SetOutputTime(2000);
  std::thread stopper = stopFromAnotherThread();
  recordingHost.release();
  stopper.join();
  EXPECT_TRUE(recordingHost.callsNamed("Flush").empty());
  EXPECT_TRUE(recordingHost.callsNamed("Write").empty());
  EXPECT_EQ(recordingHost.calls().back(), call("SAVSADeInit"));
}

// A paused output takes nothing: the thread waits for room 10 ms at a time, and a stop ends
// that wait without another look at the output.
TEST_F(Playback, StopDuringPauseEndsTheWaitForRoom) {
  TempFile song = songFile(5);
  recordingHost.setRoom(0);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  Pause();
  EXPECT_EQ(IsPaused(), 1);
  ASSERT_TRUE(recordingHost.waitForCalls("CanWrite", 3));
  Stop();
  const std::vector<HostCall> calls = recordingHost.calls();
  EXPECT_TRUE(recordingHost.callsNamed("Write").empty());
  for (const HostCall& c : recordingHost.callsNamed("CanWrite")) {
    EXPECT_FALSE(c.stopPending) << "the output was asked for room after the stop";
  }
  EXPECT_EQ(recordingHost.callsNamed("out.Pause"), (std::vector<HostCall>{call("out.Pause", {1})}));
  EXPECT_EQ(std::vector<HostCall>(calls.end() - 2, calls.end()),
            (std::vector<HostCall>{call("Close"), call("SAVSADeInit")}));
}

TEST_F(Playback, PlayWhilePlayingFinishesTheOldThreadFirst) {
  TempFile first = songFile(5);
  TempFile second = songFile(3);
  ASSERT_EQ(Play(first.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 1));
  ASSERT_EQ(Play(second.path().c_str()), 0);
  const std::vector<HostCall> atReturn = recordingHost.calls();
  EXPECT_EQ(GetLength(), 3000);
  const size_t close = indexOf(atReturn, "Close");
  ASSERT_LT(close + 1, atReturn.size()) << "Play returned before the old output was closed";
  EXPECT_EQ(atReturn[close + 1], call("SAVSADeInit"));

  ASSERT_TRUE(recordingHost.waitForCalls("Open", 2));
  const std::vector<HostCall> calls = recordingHost.calls();
  EXPECT_GT(indexOf(calls, "Open", 1), close + 1) << "the new song opened before the old closed";
  ASSERT_TRUE(recordingHost.waitForCalls("Write", recordingHost.callsNamed("Write").size() + 1));
}

// A host that breaks the one-caller rule: several threads call Play, Stop and Quit at once. Each
// Play still starts exactly one thread, and each thread's output session (Open to SAVSADeInit)
// ends before the next one opens, so no two play threads ever ran together.
TEST_F(Playback, PlayStopAndQuitOnSeveralThreadsAtOnceKeepOnePlayThread) {
  TempFile song = songFile(5);
  constexpr int kHostThreads = 6;
  constexpr int kCallsEach = 48;
  std::atomic<bool> go{false};
  std::atomic<int> plays{0};
  std::vector<std::thread> hosts;
  for (int t = 0; t < kHostThreads; ++t) {
    hosts.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kCallsEach; ++i) {
        switch ((t + i) % 3) {
          case 0:
            EXPECT_EQ(Play(song.path().c_str()), 0);
            ++plays;
            break;
          case 1:
            Stop();
            break;
          default:
            Quit();
        }
      }
    });
  }
  go = true;
  for (std::thread& host : hosts) host.join();
  Stop();
  EXPECT_EQ(playThreadHandle.load(), nullptr);

  std::vector<std::string> sessions;
  for (const HostCall& c : recordingHost.calls()) {
    if (c.name == "Open" || c.name == "Close" || c.name == "SAVSADeInit") sessions.push_back(c.name);
  }
  ASSERT_EQ(sessions.size(), size_t(plays) * 3);
  for (size_t i = 0; i < sessions.size(); ++i) {
    const char* expected = i % 3 == 0 ? "Open" : i % 3 == 1 ? "Close" : "SAVSADeInit";
    ASSERT_EQ(sessions[i], expected) << "call " << i << " of the output sessions";
  }
}

TEST_F(Playback, QuitStopsThePlayThread) {
  TempFile song = songFile(5);
  Quit();
  EXPECT_TRUE(recordingHost.calls().empty());
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 1));
  Quit();
  EXPECT_EQ(playThreadHandle.load(), nullptr);
  EXPECT_EQ(recordingHost.calls().back(), call("SAVSADeInit"));
}

TEST_F(Playback, IsPausedFollowsPauseAndPlayClearsIt) {
  Pause();
  EXPECT_EQ(IsPaused(), 1);
  UnPause();
  EXPECT_EQ(IsPaused(), 0);
  Pause();
  ASSERT_EQ(Play("/no/such/file.s98"), 0);
  EXPECT_EQ(IsPaused(), 0);
  EXPECT_EQ(recordingHost.callsNamed("out.Pause"),
            (std::vector<HostCall>{call("out.Pause", {1}), call("out.Pause", {0}),
                                   call("out.Pause", {1})}));
}

TEST_F(Playback, StopWithNothingPlayingLeavesABitTheNextPlayClears) {
  TempFile song = songFile(2);
  Stop();
  EXPECT_EQ(requestFlags.load(), kStopRequest);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 2));
}

TEST_F(Playback, VolumePanAndTimeGoStraightToTheOutput) {
  recordingHost.setOutputTime(1234);
  SetVolume(200);
  SetPan(-128);
  EXPECT_EQ(GetOutputTime(), 1234);
  EXPECT_EQ(recordingHost.calls(),
            (std::vector<HostCall>{call("out.SetVolume", {200}), call("out.SetPan", {-128}),
                                   call("out.GetOutputTime")}));
}

// A host asks about the playing file without a name, after it may have scanned other files of its
// playlist: from Play until Stop the answer is for the file playing, then for the file named last.
TEST_F(Playback, GetFileInfoWithoutANameAnswersForTheFilePlaying) {
  TempFile playing = writeS98(S98Writer().title("Playing").wait(100).end().image());
  TempFile scanned = writeS98(S98Writer().title("Scanned").wait(200).end().image());
  auto answer = [](const char* name) {
    char title[256] = "";
    int length = -1;
    GetFileInfo(name, title, &length);
    return std::string(title) + " " + std::to_string(length);
  };
  ASSERT_EQ(Play(playing.path().c_str()), 0);
  EXPECT_EQ(answer(scanned.path().c_str()), "Scanned 2000");
  EXPECT_EQ(answer(nullptr), "Playing 1000");
  EXPECT_EQ(answer(""), "Playing 1000");
  Stop();
  EXPECT_EQ(answer(nullptr), "Scanned 2000");
  ASSERT_EQ(Play(playing.path().c_str()), 0);
  EXPECT_EQ(answer(scanned.path().c_str()), "Scanned 2000");
  Quit();
  EXPECT_EQ(answer(""), "Scanned 2000");
}

// Requests posted while the thread tears down must never pulse an event already closed; the
// sanitizer builds catch a pulse of a freed event.
TEST_F(Playback, RequestsDuringTeardownAreSafe) {
  TempFile song = songFile(2);
  for (int round = 0; round < 20; ++round) {
    recordingHost.attach(inModule, kPlentyOfRoom);
    recordingHost.holdIn("Close");
    ASSERT_EQ(Play(song.path().c_str()), 0);
    ASSERT_TRUE(recordingHost.waitForCalls("Write", 1));
    std::thread stopper = stopFromAnotherThread();
    ASSERT_TRUE(recordingHost.waitUntilHeld("Close"));
    recordingHost.release();
    while (playThreadHandle.load() != nullptr) SetOutputTime(round);
    stopper.join();
    EXPECT_EQ(wakeEvent.load(), nullptr);
  }
}

}  // namespace
