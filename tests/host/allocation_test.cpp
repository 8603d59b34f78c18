// Allocations made by the module's code, counted (and made to fail on request) through link-time
// wrappers of malloc, calloc and realloc: the block loop allocates nothing, a PCM buffer that
// cannot be had ends the thread before the output is opened, and a Play that cannot hand the
// thread its file name reports it and returns 1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "host/in_module.h"
#include "host/playback.h"
#include "recording_host.h"
#include "support/s98_writer.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<size_t> failingSize{0};  // allocations of exactly this many bytes fail; 0: none

bool granted(size_t size) {
  ++allocations;
  return size != failingSize.load();
}
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size) { return granted(size) ? __real_malloc(size) : nullptr; }
void* __wrap_calloc(size_t count, size_t size) {
  return granted(count * size) ? __real_calloc(count, size) : nullptr;
}
void* __wrap_realloc(void* block, size_t size) {
  return granted(size) ? __real_realloc(block, size) : nullptr;
}
}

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
    failingSize = 0;
    Stop();
  }
};

TEST_F(Allocation, BlockLoopAllocatesNothing) {
  TempFile song = busySong();
  ASSERT_EQ(Play(song.path().c_str()), 0);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 2));
  const long before = allocations.load();
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 200));  // past the loop point, more than once
  SetOutputTime(500);
  ASSERT_TRUE(recordingHost.waitForCalls("Write", 260));
  EXPECT_EQ(allocations.load(), before);
}

TEST_F(Allocation, NoPcmBufferEndsTheThreadBeforeTheOutputOpens) {
  TempFile song = busySong();
  failingSize = kPcmBufferBytes;
  ASSERT_EQ(Play(song.path().c_str()), 0);
  waitForPlayThreadEnd();
  EXPECT_TRUE(recordingHost.calls().empty());
  EXPECT_EQ(wakeEvent.load(), nullptr);
}

TEST_F(Allocation, PlayReportsAThreadItCouldNotStart) {
  TempFile song = busySong();
  const std::string name = song.path();
  failingSize = name.size() + 1;  // the thread's own copy of the name
  testing::internal::CaptureStderr();
  EXPECT_EQ(Play(name.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error Creating PlayThread\n");
  EXPECT_EQ(playThreadHandle.load(), nullptr);
  EXPECT_GT(GetLength(), 0);
  Stop();
  EXPECT_TRUE(recordingHost.calls().empty());
}

}  // namespace
