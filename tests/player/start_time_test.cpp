// render --start played through: the render from a start time is exactly the tail of the whole
// render from frame floor(start x 44.1), in the first pass, the second pass and the fade, at odd
// milliseconds, given as milliseconds or as m:ss.mmm; with --strict it is the replay to the wait
// boundary at or after the start, which differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix_run.h"
#include "wav_checks.h"

namespace {

std::vector<int16_t> tailFrom(const std::vector<int16_t>& whole, int64_t startMs) {
  const size_t first = size_t(startMs * 441 / 10) * 2;
  return std::vector<int16_t>(whole.begin() + long(first), whole.end());
}

// The demo runs 1:20.960: a first pass of 38.4 s, the loop of 34.56 s again, then an 8 s fade.
TEST(StartTime, RendersTheTailOfTheWholeRender) {
  ScratchFolder folder;
  const std::string demo = OMBRIX_DEMO_SONG;
  ASSERT_EQ(runOmbrix({"render", demo, "-o", folder.file("whole.wav"), "--no-progress"}).status, 0);
  const std::vector<int16_t> whole = wavSamples(folder.file("whole.wav"));
  ASSERT_EQ(whole.size(), size_t(80960 * 441 / 10) * 2);
  const struct {
    const char* start;
    int64_t ms;
  } cases[] = {{"12345", 12345}, {"0:45.001", 45001}, {"1:13.5", 73500}, {"80959", 80959}};
  for (const auto& c : cases) {
    const std::string out = folder.file(std::string("from-") + c.start + ".wav");
    ASSERT_EQ(runOmbrix({"render", demo, "--start", c.start, "-o", out, "--no-progress"}).status, 0) << c.start;
    EXPECT_EQ(wavSamples(out), tailFrom(whole, c.ms)) << c.start;
  }
  const std::string strict = folder.file("strict.wav");
  ASSERT_EQ(runOmbrix({"render", demo, "--strict", "--start", "12345", "--seconds", "2", "-o", strict, "--no-progress"}).status, 0);
  std::vector<int16_t> head = tailFrom(whole, 12345);
  head.resize(2 * 88200);
  EXPECT_NE(wavSamples(strict), head);
}

TEST(StartTime, RefusesWhatIsNoTime) {
  for (const char* start : {"1:5", "1:60", "1:05.1234", "-3", "1:05.", ":05", "1:2:3", "x"}) {
    const OmbrixResult run = runOmbrix({"render", OMBRIX_DEMO_SONG, "--start", start, "-o", "-"});
    EXPECT_EQ(run.status, 2) << start;
    EXPECT_NE(run.err.find("--start needs a time"), std::string::npos) << start << ": " << run.err;
  }
}

}  // namespace
