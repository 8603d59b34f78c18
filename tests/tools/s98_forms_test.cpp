// The demo's other outer forms, as the build writes them, load into the same image as the
// plain file; and the committed demo holds what the demo is for.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "file_io.h"
#include "s98_reading.h"
#include "song/song.h"

using namespace compose;
using namespace song;

namespace {

std::vector<uint8_t> demoImage() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(readWholeFile(OMBRIX_DEMO_S98, &bytes)) << OMBRIX_DEMO_S98;
  return bytes;
}

TEST(DemoForms, EveryFormLoadsToThePlainImage) {
  const std::vector<uint8_t> plain = demoImage();
  for (const char* name : {"demo.s98.gz", "demo.s98.tar.gz", "demo.zlib.s98"}) {
    std::string path = std::string(OMBRIX_DEMO_FORMS_DIR) + "/" + name;
    SCOPED_TRACE(path);
    std::vector<uint8_t> wrapped;
    ASSERT_TRUE(readWholeFile(path, &wrapped));
    EXPECT_LT(wrapped.size(), plain.size() / 2);  // they are compressed
    Song* song = loadSong(path.c_str(), kDefaultSongSettings);
    ASSERT_NE(song, nullptr);
    // A tar archive's image runs on to the archive's end: its padding follows the song.
    ASSERT_GE(song->imageLength, plain.size());
    EXPECT_EQ(std::memcmp(song->songImage, plain.data(), plain.size()), 0);
    EXPECT_EQ(song->header.loopOffset, readSong(plain).loopOffset);
    song->player.destroy(song);
  }
}

TEST(Demo, UsesEverySectionOfTheChipAndLoops) {
  ReadSong song = readSong(demoImage());
  ASSERT_TRUE(song.ok);
  EXPECT_FALSE(song.title.empty());
  EXPECT_GE(song.endTick, 3000u);  // 30 to 60 seconds
  EXPECT_LE(song.endTick, 6000u);
  EXPECT_GT(song.loopTick, 0);
  EXPECT_LT(song.loopTick, static_cast<int64_t>(song.endTick));
  ASSERT_FALSE(song.writes.empty());
  EXPECT_EQ(song.writes[0].address, 0x29u);
  EXPECT_EQ(song.writes[0].data, 0x9F);

  std::set<int> algorithms, fmKeyed, ssgTone, ssgNoise;
  int rhythmHits = 0, adpcmStarts = 0, memoryBytes = 0;
  for (const LoggedWrite& w : song.writes) {
    uint32_t reg = w.address & 0xFF;
    bool bank1 = w.address >= 0x100;
    if (reg >= 0xB0 && reg <= 0xB2) algorithms.insert(w.data & 7);
    if (!bank1 && reg == 0x28 && (w.data & 0xF0)) fmKeyed.insert(w.data & 7);
    if (!bank1 && reg == 0x07)
      for (int ch = 0; ch < 3; ++ch) {
        if (!(w.data & (1 << ch))) ssgTone.insert(ch);
        if (!(w.data & (8 << ch))) ssgNoise.insert(ch);
      }
    if (!bank1 && reg == 0x10 && !(w.data & 0x80) && w.data) ++rhythmHits;
    if (bank1 && reg == 0x00 && w.data == 0xA0) ++adpcmStarts;
    if (bank1 && reg == 0x08) ++memoryBytes;
  }
  EXPECT_GE(algorithms.size(), 3u);
  EXPECT_EQ(fmKeyed.size(), 6u);
  EXPECT_FALSE(ssgTone.empty());
  EXPECT_FALSE(ssgNoise.empty());
  EXPECT_GT(rhythmHits, 100);
  EXPECT_GT(adpcmStarts, 50);
  EXPECT_GT(memoryBytes, 4000);
}

}  // namespace
