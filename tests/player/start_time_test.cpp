// render --start played through: the render from a start time is exactly the tail of the whole
// render from frame floor(start x 44.1), in the first pass, the second pass and the fade, at odd
// milliseconds, given as milliseconds or as m:ss.mmm; with --strict it is the replay to the wait
// boundary at or after the start, which differs. A start time that is no time is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix_run.h"
#include "support/looping_song.h"
#include "wav_checks.h"

namespace {

std::vector<int16_t> tailFrom(const std::vector<int16_t>& whole, int64_t startMs) {
  const size_t first = size_t(startMs * 441 / 10) * 2;
  return std::vector<int16_t>(whole.begin() + long(first), whole.end());
}

TEST(StartTime, RendersTheTailOfTheWholeRender) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "looping.s98", loopingNotesSong());
  const std::vector<std::string> ending = {"--loops", "2", "--fade", "1", "--no-progress"};
  auto render = [&](std::vector<std::string> args, const std::string& out) {
    args.insert(args.begin(), {"render", song, "-o", out});
    args.insert(args.end(), ending.begin(), ending.end());
    return runOmbrix(args).status;
  };
  ASSERT_EQ(render({}, folder.file("whole.wav")), 0);
  const std::vector<int16_t> whole = wavSamples(folder.file("whole.wav"));
  ASSERT_EQ(whole.size(), size_t(3000 * 441 / 10) * 2);
  // The first pass, the second pass at odd milliseconds, the fade, the last millisecond.
  const struct {
    const char* start;
    int64_t ms;
  } cases[] = {{"123", 123}, {"0:01.701", 1701}, {"0:02.1", 2100}, {"2999", 2999}};
  for (const auto& c : cases) {
    const std::string out = folder.file(std::string("from-") + c.start + ".wav");
    ASSERT_EQ(render({"--start", c.start}, out), 0) << c.start;
    EXPECT_EQ(wavSamples(out), tailFrom(whole, c.ms)) << c.start;
  }
  // --strict takes the module's own endless replay: the first pass runs the same way.
  const std::string strict = folder.file("strict.wav");
  ASSERT_EQ(runOmbrix({"render", song, "-o", strict, "--strict", "--start", "1333", "--seconds", "0.5"}).status, 0);
  std::vector<int16_t> head = tailFrom(whole, 1333);
  head.resize(2 * 22050);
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
