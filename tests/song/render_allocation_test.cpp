// Allocations of the module's code, counted and made to fail by the allocation hooks: render
// allocates nothing while a busy song plays, and a load whose allocation fails gives up cleanly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "allocation_hooks.h"
#include "recording_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song_folder.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
TEST(RenderAllocation, BusySongRendersAndSeeksWithoutAllocating) {
  S98Writer writer;
  writer.markLoop();
  for (int i = 0; i < 200; ++i) {
    writer.write(0xA0, uint8_t(i)).write(0xA4, 0x22).write(0x1A0, uint8_t(i)).write(0x28, 0xF0);
    writer.wait(i % 3 == 0 ? 2 : 1);
  }
  TempFile file = writeS98(writer.end().image(), S98Form::gzip);
  const long beforeLoad = allocationCount();
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  ASSERT_GT(allocationCount() - beforeLoad, 0) << "the counting hooks are not in place";
  RecordingChip recordingChip;
  recordingChip.events.reserve(1 << 20);
  recordingChip.handTo(song);
  song->player.start(song);
  int16_t block[1323 * 2];

  const long before = allocationCount();
  for (int i = 0; i < 500; ++i) {
    song->player.render(song, block, 1323);
    if (i % 100 == 99) song->player.seek(song, song->player.position(song) / 2);
  }
  const long during = allocationCount() - before;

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

  const long before = allocationCount();
  Song* clean = loadSong(file.path().c_str(), kDefaultSongSettings);
  const long perLoad = allocationCount() - before;
  ASSERT_NE(clean, nullptr);
  clean->player.destroy(clean);

  int survived = 0;
  for (long failing = 0; failing < perLoad; ++failing) {
    const int filesBefore = openFileCount();
    failAllocationNumber(allocationCount() + failing);
    Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
    failAllocationNumber(-1);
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
