// Allocations made by the module's code, counted and made to fail by the allocation hooks: the
// block loop allocates nothing, a PCM buffer that cannot be had ends the thread before the output
// is opened, and a Play whose thread cannot start reports it and returns 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "allocation_hooks.h"
#include "host/in_module.h"
#include "host/playback.h"
#include "recording_host.h"
#include "support/s98_writer.h"
#include "thread_start_hook.h"

using namespace host;

namespace {

constexpr size_t kPcmBufferBytes = 1323 * 8;

TempFile busySong() {
  S98Writer writer;
  writer.title("Busy").markLoop();
  for (int i = 0; i < 300; ++i) writer.write(0xA0, uint8_t(i)).write(0x28, 0xF0).wait(1);
  return writeS98(writer.end().image());
}

class Allocation : public testing::Test {
 protected:
  void SetUp() override { recordingHost.attach(inModule, 1 << 30); }
  void TearDown() override {
    failAllocationsOfSize(0);
    Stop();
  }
};

TEST_F(Allocation, BlockLoopAllocatesNothing) {
  TempFile song = busySong();
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 2));
  const long before = allocationCount();
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 200));  // past the loop point, more than once
  SetOutputTime(500);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 260));
  EXPECT_EQ(allocationCount(), before);
}

TEST_F(Allocation, NoPcmBufferEndsTheThreadBeforeTheOutputOpens) {
  TempFile song = busySong();
  failAllocationsOfSize(kPcmBufferBytes);
  ASSERT_EQ(Play(song.path().c_str()), 0);
  waitForPlayThreadEnd();
  EXPECT_TRUE(recordingHost.calls().empty());
  EXPECT_EQ(wakeEvent.load(), nullptr);
}

// Either way a thread fails to start, without its own copy of the file's name or refused by the
// system, Play reports it, frees the copy and returns 1.
TEST_F(Allocation, PlayReportsAThreadItCouldNotStart) {
  TempFile song = busySong();
  const std::string name = song.path();
  for (bool refusedBySystem : {false, true}) {
    SCOPED_TRACE(refusedBySystem ? "thread refused" : "no copy of the name");
    if (refusedBySystem) {
      failThreadStarts(true);
    } else {
      failAllocationsOfSize(name.size() + 1);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Play(name.c_str()), 1);
    failThreadStarts(false);
    failAllocationsOfSize(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error Creating PlayThread\n");
    EXPECT_EQ(playThreadHandle.load(), nullptr);
    EXPECT_GT(GetLength(), 0);
    Stop();
    EXPECT_TRUE(recordingHost.calls().empty());
  }
}

}  // namespace
