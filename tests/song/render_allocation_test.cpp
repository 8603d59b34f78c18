// render allocates nothing: every malloc, calloc and realloc made from the module's code in this
// binary (wrapped at link time) and every operator new is counted while a busy song plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "recording_chip.h"
#include "song/song.h"
#include "support/s98_writer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __wrap_malloc(size_t size) {
  ++allocations;
  return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
  ++allocations;
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size) {
  ++allocations;
  return __real_realloc(block, size);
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
}  // namespace
