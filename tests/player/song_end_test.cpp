// Songs that end, through the real player and module: render writes the whole playing time and
// fades to silence, --strict and --loops 0 keep the endless replay, the user's plugin.ini is read
// but never written, play moves on by itself when a song ends, and render -j gives the same
// files as one render at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "wav_checks.h"

namespace {

constexpr int64_t kFramesPerSecond = 44100;

int peakOf(const std::vector<int16_t>& samples, int64_t fromFrame, int64_t toFrame) {
  int peak = 0;
  for (int64_t i = fromFrame * 2; i < toFrame * 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

int biggestStep(const std::vector<int16_t>& samples, int64_t fromFrame, int64_t toFrame) {
  int step = 0;
  for (int64_t i = std::max<int64_t>(fromFrame, 1) * 2; i < toFrame * 2; ++i) {
    step = std::max(step, std::abs(samples[i] - samples[i - 2]));
  }
  return step;
}

TEST(SongEnd, RenderWritesTheWholeTimeAndFadesToSilence) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "tone.s98", toneSong("Tone", 100, true));
  const OmbrixResult result =
      runOmbrix({"render", song, "--fade", "2", "-o", folder.file("out.wav")});
  ASSERT_EQ(0, result.status) << result.err;
  const int64_t frames = wavFrames(folder.file("out.wav"));
  ASSERT_EQ(4 * kFramesPerSecond, frames);  // first pass, second pass, fade: 1 + 1 + 2 s
  const std::vector<int16_t> samples = wavSamples(folder.file("out.wav"));
  const int64_t fadeStart = 2 * kFramesPerSecond;
  const int music = peakOf(samples, fadeStart - kFramesPerSecond / 2, fadeStart);
  ASSERT_GT(music, 1000);
  // Each quarter second of the fade is quieter than the one before, down to digital silence.
  int previous = music;
  for (int64_t quarter = 0; quarter < 8; ++quarter) {
    const int64_t from = fadeStart + quarter * kFramesPerSecond / 4;
    const int peak = peakOf(samples, from, from + kFramesPerSecond / 4);
    EXPECT_LT(peak, previous) << "quarter " << quarter;
    previous = peak;
  }
  EXPECT_EQ(0, samples[size_t(frames) * 2 - 2]);
  EXPECT_EQ(0, samples[size_t(frames) * 2 - 1]);
  EXPECT_LE(biggestStep(samples, fadeStart, frames), biggestStep(samples, 0, fadeStart));
}

TEST(SongEnd, StrictAndEndlessKeepTheFirstPassAsLength) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "tone.s98", toneSong("Tone", 100, true));
  for (const char* option : {"--strict", "--loops"}) {
    std::vector<std::string> args = {"render", song, option, "-o", folder.file("out.wav")};
    if (std::string(option) == "--loops") args.insert(args.begin() + 3, "0");
    const OmbrixResult result = runOmbrix(args);
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(kFramesPerSecond, wavFrames(folder.file("out.wav"))) << option;
  }
  const OmbrixResult info = runOmbrix({"info", "--strict", song});
  EXPECT_NE(std::string::npos, info.out.find("length_ms: 1000\n")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("ending: endless\n")) << info.out;
  EXPECT_EQ(2, runOmbrix({"info", "--strict", "--loops", "3", song}).status);
}

// The player's settings go to a private copy: the user's file stays as it was, the user's own
// settings still apply (here: FM and SSG silenced), and the copy is gone afterwards.
TEST(SongEnd, UsersPluginIniIsReadButNeverWritten) {
  ScratchFolder folder;
  ScratchFolder temporary;
  const std::string song = writeSong(folder, "tone.s98", toneSong("Tone", 50, true));
  const std::string userSettings = (moduleFolder() / "plugin.ini").string();
  const std::string text = "[OMBRIX]\nLoopCount=0\nVolumeFM=500\nVolumeSSG=500\n";
  writeFile(userSettings, std::vector<unsigned char>(text.begin(), text.end()));
  const OmbrixResult result = runOmbrix({"render", song, "--loops", "3", "--fade", "1", "-o",
                                         folder.file("out.wav")},
                                        "", {"TMPDIR=" + temporary.path().string()});
  const std::vector<unsigned char> after = readFile(userSettings);
  std::filesystem::remove(userSettings);
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ(5 * kFramesPerSecond / 2, wavFrames(folder.file("out.wav")));
  EXPECT_FALSE(hasSound(folder.file("out.wav")));
  EXPECT_EQ(std::vector<unsigned char>(text.begin(), text.end()), after);
  EXPECT_TRUE(temporary.entries().empty());
}

TEST(SongEnd, PlayMovesOnToTheNextFileWhenASongEnds) {
  ScratchFolder folder;
  const std::string first = writeSong(folder, "first.s98", toneSong("First", 30, false));
  const std::string second = writeSong(folder, "second.s98", toneSong("Second", 30, true));
  const OmbrixResult result =
      runOmbrix({"play", "--driver", "null", "--fade", "0", first, second});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("First  0:00.000 / 0:00.300\n")) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("Second  0:00.000 / 0:00.600\n")) << result.err;
}

TEST(SongEnd, RenderJobsGiveTheSameFilesAsOneAtATime) {
  ScratchFolder folder;
  ScratchFolder oneAtATime;
  ScratchFolder jobs;
  std::vector<std::string> songs;
  for (int i = 0; i < 3; ++i) {
    songs.push_back(writeSong(folder, "song" + std::to_string(i) + ".s98",
                              toneSong("Song", 40 + 30 * uint32_t(i), i != 1)));
  }
  std::vector<std::string> serial = {"render", "--fade", "1", "-o", oneAtATime.path().string()};
  serial.insert(serial.end(), songs.begin(), songs.end());
  const OmbrixResult one = runOmbrix(serial);
  ASSERT_EQ(0, one.status) << one.err;

  std::vector<std::string> parallel = {"render", "-j", "2", "--fade", "1", "-o",
                                       jobs.path().string(), folder.file("missing.s98")};
  parallel.insert(parallel.end(), songs.begin(), songs.end());
  ScratchFolder temporary;
  const OmbrixResult several = runOmbrix(parallel, "", {"TMPDIR=" + temporary.path().string()});
  EXPECT_TRUE(temporary.entries().empty());  // the workers' logs and settings are gone
  EXPECT_EQ(1, several.status) << several.err;  // the missing file
  EXPECT_NE(std::string::npos, several.err.find("missing.s98: cannot open")) << several.err;
  EXPECT_NE(std::string::npos, several.err.find("3 of 4 files rendered by up to 2 workers"))
      << several.err;
  ASSERT_EQ(oneAtATime.entries(), jobs.entries());
  for (const std::string& name : oneAtATime.entries()) {
    EXPECT_EQ(readFile(oneAtATime.file(name)), readFile(jobs.file(name))) << name;
  }
}

}  // namespace
