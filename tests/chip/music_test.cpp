// Real PC-98 music from the shared folder, replayed by the sequencer into the real chip (no rhythm
// kit): its first 30 s must sound at a sane level without the output pinned to its limits, long
// ADPCM uploads and channel-3 special mode included.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "chip/sound_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "support/mix_accumulator.h"
#include "support/shared_data.h"

using namespace chip;
using namespace song;

namespace {

struct MusicCase {
  const char* file;
  double minimumRms;  // well below what the song reaches, far above silence
};

class Music : public testing::TestWithParam<MusicCase> {};

TEST_P(Music, PlaysAudiblyWithoutPinningTheOutput) {
  REQUIRE_SHARED_DATA();
  chipInit(3993600, 44100, true, "");
  Song* song = loadSong(sharedPath(std::string("music/") + GetParam().file).c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  setSongOutput(song, soundChipMaker(), testMixAccumulator());
  song->player.start(song);
  constexpr int32_t kBlock = 1323;
  std::vector<int16_t> block(kBlock * 2);
  double energy = 0;
  long pinned = 0, samples = 0;
  for (int i = 0; i < 1000; ++i) {  // 30 s
    song->player.render(song, block.data(), kBlock);
    for (int16_t sample : block) {
      energy += double(sample) * sample;
      pinned += sample == 32767 || sample == -32768;
    }
    samples += kBlock * 2;
  }
  song->player.destroy(song);
  EXPECT_GT(std::sqrt(energy / samples), GetParam().minimumRms);
  EXPECT_LT(pinned, samples / 1000);
}

INSTANTIATE_TEST_SUITE_P(SharedMusic, Music,
                         testing::Values(MusicCase{"lotus.s98", 1000},
                                         MusicCase{"battleship.s98", 500},
                                         MusicCase{"is-this-what-you-desired.s98", 250}),
                         [](const testing::TestParamInfo<MusicCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
