// Allocations of the module's code: every malloc, calloc and realloc made from the code in this
// binary (wrapped at link time) and every operator new is counted, and one chosen call can be
// made to fail. render allocates nothing while a busy song plays, and a load whose allocation
// fails gives up cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "recording_chip.h"
#include "song/song.h"
#include "song_folder.h"
#include "support/s98_writer.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<long> failingAllocation{-1};  // the count at which an allocation fails; -1: none

// Counts an allocation; false when it is the one chosen to fail.
bool allocationGranted() { return allocations++ != failingAllocation; }
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size) { return allocationGranted() ? __real_malloc(size) : nullptr; }
void* __wrap_calloc(size_t count, size_t size) {
  return allocationGranted() ? __real_calloc(count, size) : nullptr;
}
void* __wrap_realloc(void* block, size_t size) {
  return allocationGranted() ? __real_realloc(block, size) : nullptr;
}
}

// The replaced operators take their blocks from malloc and give them back with free, which the
// compiler cannot see as a matching pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++allocations;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {
TEST(RenderAllocation, BusySongRendersAndSeeksWithoutAllocating) {
  S98Writer writer;
  writer.markLoop();
  for (int i = 0; i < 200; ++i) {
    writer.write(0xA0, uint8_t(i)).write(0xA4, 0x22).write(0x1A0, uint8_t(i)).write(0x28, 0xF0);
    writer.wait(i % 3 == 0 ? 2 : 1);
  }
  TempFile file = writeS98(writer.end().image(), S98Form::gzip);
  const long beforeLoad = allocations;
  Song* song = loadSong(file.path().c_str());
  ASSERT_NE(song, nullptr);
  ASSERT_GT(allocations - beforeLoad, 0) << "the counting hooks are not in place";
  recordingChip.events.reserve(1 << 20);
  song->player.start(song);
  int16_t block[1323 * 2];

  const long before = allocations;
  for (int i = 0; i < 500; ++i) {
    song->player.render(song, block, 1323);
    if (i % 100 == 99) song->player.seek(song, song->player.position(song) / 2);
  }
  const long during = allocations - before;

  EXPECT_EQ(during, 0);
  EXPECT_GT(song->player.position(song), 1000);
  song->player.destroy(song);
}

struct FailingLoadCase {
  const char* name;
  S98Form form;
  int survivable;  // failures the loader rides out: shrinking the gzip buffer may fail
  friend void PrintTo(const FailingLoadCase& c, std::ostream* out) { *out << c.name; }
};

class FailingAllocation : public testing::TestWithParam<FailingLoadCase> {};

// Fails each allocation of a load in turn: the load gives null with its file closed (and, in
// the sanitizer build, nothing leaked), or rides the failure out with the image intact.
TEST_P(FailingAllocation, GivesUpCleanlyOrKeepsTheImage) {
  S98Writer writer;
  for (int i = 0; i < 9000; ++i) writer.write(uint32_t(i % 0x1F0), uint8_t(i)).wait(1);
  const Bytes image = writer.end().image();
  TempFile file = writeS98(image, GetParam().form);

  const long before = allocations;
  Song* clean = loadSong(file.path().c_str());
  const long perLoad = allocations - before;
  ASSERT_NE(clean, nullptr);
  clean->player.destroy(clean);

  int survived = 0;
  for (long failing = 0; failing < perLoad; ++failing) {
    const int filesBefore = openFileCount();
    failingAllocation = allocations + failing;
    Song* song = loadSong(file.path().c_str());
    failingAllocation = -1;
    EXPECT_EQ(openFileCount(), filesBefore) << "allocation " << failing;
    if (song == nullptr) continue;
    ++survived;
    Bytes loaded(song->songImage, song->songImage + song->imageLength);
    if (GetParam().form == S98Form::tarGzip) loaded.resize(image.size());
    EXPECT_EQ(loaded, image) << "allocation " << failing;
    song->player.destroy(song);
  }
  EXPECT_EQ(survived, GetParam().survivable);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FailingAllocation,
    testing::Values(FailingLoadCase{"plain", S98Form::plain, 0},
                    FailingLoadCase{"gzip", S98Form::gzip, 1},
                    FailingLoadCase{"tarGzip", S98Form::tarGzip, 1},
                    FailingLoadCase{"zlibImage", S98Form::zlibImage, 0}),
    [](const testing::TestParamInfo<FailingLoadCase>& info) {
      return std::string(info.param.name);
    });
}  // namespace
