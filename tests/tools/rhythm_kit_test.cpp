// The rhythm kit: six RIFF WAVE files, PCM mono 16-bit, that the module's sample reader accepts,
// in the module's folder after a build, each with the character of its instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chip/rhythm_files.h"
#include "drum_synth.h"
#include "wav_file.h"

using namespace chip;
using namespace rhythm_kit;

namespace {

uint32_t word32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t word16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Pitch by zero crossings over the first `seconds`, and the loudness of the first and the
// last tenth, which tell a drum from a cymbal and a short hit from a ringing one.
struct Character {
  double crossingsPerSecond, seconds, headRms, tailRms;
};

Character characterOf(const std::vector<int16_t>& pcm, double window) {
  Character c{};
  size_t frames = std::min(pcm.size(), static_cast<size_t>(window * kKitRate));
  int crossings = 0;
  for (size_t i = 1; i < frames; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  c.crossingsPerSecond = crossings / 2.0 / (static_cast<double>(frames) / kKitRate);
  c.seconds = static_cast<double>(pcm.size()) / kKitRate;
  size_t tenth = pcm.size() / 10;
  double head = 0, tail = 0;
  for (size_t i = 0; i < tenth; ++i) {
    head += double(pcm[i]) * pcm[i];
    tail += double(pcm[pcm.size() - 1 - i]) * pcm[pcm.size() - 1 - i];
  }
  c.headRms = std::sqrt(head / tenth);
  c.tailRms = std::sqrt(tail / tenth);
  return c;
}

TEST(RhythmKit, FilesAreMonoPcmWavesTheModuleReads) {
  for (int i = 0; i < kKitDrums; ++i) {
    Drum drum = static_cast<Drum>(i);
    std::vector<int16_t> pcm = synthesiseDrum(drum);
    std::vector<uint8_t> file = monoWavImage(pcm, kKitRate);
    SCOPED_TRACE(drumFileName(drum));
    ASSERT_EQ(file.size(), 44 + 2 * pcm.size());
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(word32(file, 4), file.size() - 8);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);  // the format chunk comes first
    EXPECT_EQ(word32(file, 16), 16u);
    EXPECT_EQ(word16(file, 20), 1u);   // PCM
    EXPECT_EQ(word16(file, 22), 1u);   // mono
    EXPECT_EQ(word32(file, 24), static_cast<uint32_t>(kKitRate));
    EXPECT_EQ(word32(file, 28), static_cast<uint32_t>(2 * kKitRate));
    EXPECT_EQ(word16(file, 32), 2u);
    EXPECT_EQ(word16(file, 34), 16u);
    EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
    EXPECT_EQ(word32(file, 40), 2 * pcm.size());
    EXPECT_LT(pcm.size(), 1048576u);

    dsp::MonoSamples sample{};
    ASSERT_TRUE(dsp::parseMonoWav(file.data(), file.size(), ym2608::kRhythmDataLimitBytes, &sample));
    EXPECT_EQ(sample.rate, static_cast<uint32_t>(kKitRate));
    ASSERT_EQ(sample.length, pcm.size());
    EXPECT_EQ(std::memcmp(sample.data, pcm.data(), 2 * pcm.size()), 0);
    delete[] sample.data;
  }
}

TEST(RhythmKit, TheBuildPutsTheKitInTheModulesFolder) {
  ym2608::RhythmKit kit{};
  ASSERT_TRUE(rhythmKitLoad(&kit, OMBRIX_BIN_DIR "/")) << "in " OMBRIX_BIN_DIR;
  for (int i = 0; i < kKitDrums; ++i)
    EXPECT_EQ(kit.samples[i].length, synthesiseDrum(static_cast<Drum>(i)).size()) << drumFileName(static_cast<Drum>(i));
  ym2608::rhythmKitFree(&kit);
}

TEST(RhythmKit, EachDrumHasItsInstrumentsCharacter) {
  struct Expect {
    Drum drum;
    double lowPitch, highPitch;   // zero-crossing rate over the first 40 ms, Hz
    double shortest, longest;     // seconds
  };
  const Expect kExpected[] = {
      {Drum::BassDrum, 40, 160, 0.3, 0.8},   {Drum::SnareDrum, 1000, 8000, 0.15, 0.5},
      {Drum::TopCymbal, 4000, 15000, 0.8, 2.5}, {Drum::HiHat, 5000, 15000, 0.05, 0.25},
      {Drum::Tom, 120, 260, 0.25, 0.8},      {Drum::RimShot, 500, 4000, 0.03, 0.15},
  };
  for (const Expect& e : kExpected) {
    std::vector<int16_t> pcm = synthesiseDrum(e.drum);
    Character c = characterOf(pcm, 0.04);
    SCOPED_TRACE(drumFileName(e.drum));
    EXPECT_GE(c.crossingsPerSecond, e.lowPitch);
    EXPECT_LE(c.crossingsPerSecond, e.highPitch);
    EXPECT_GE(c.seconds, e.shortest);
    EXPECT_LE(c.seconds, e.longest);
    EXPECT_LT(c.tailRms, c.headRms / 30);  // it dies away: no click at the end of the sample
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 8);            // audible at the levels songs use
    EXPECT_LT(peak, 32767 / 2);            // leaves room for the module's +9.75 dB
  }
}

}  // namespace
