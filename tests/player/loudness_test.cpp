// Tests of loudness in ombrix through the real binary: info --loudness of a sine of known level
// within 0.1 LU, silence named as such, and --normalize reaching its target within 0.5 LU with
// the true peak at most -1 dBTP, on fixtures and on a shared song, the file it writes measured
// here with libebur128.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "support/shared_data.h"
#include "wav_checks.h"

namespace {

struct Measured {
  double lufs = 0;
  double truePeakDbtp = 0;
};

// What libebur128 measures of a rendered WAV file.
Measured measureWav(const std::string& path) {
  const std::vector<int16_t> samples = wavSamples(path);
  ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_short(state, samples.data(), samples.size() / 2);
  Measured measured;
  ebur128_loudness_global(state, &measured.lufs);
  double left = 0, right = 0;
  ebur128_true_peak(state, 0, &left);
  ebur128_true_peak(state, 1, &right);
  measured.truePeakDbtp = 20 * std::log10(std::max(left, right));
  ebur128_destroy(&state);
  return measured;
}

// A number member of a JSON object ombrix printed; NAN for null or none.
double jsonNumber(const std::string& json, const std::string& name) {
  const size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return NAN;
  const char* value = json.c_str() + at + name.size() + 4;
  return std::strncmp(value, "null", 4) == 0 ? NAN : std::strtod(value, nullptr);
}

TEST(InfoLoudness, OfASineOfKnownLevelWithinATenthOfAnLU) {
  ScratchFolder folder;
  for (uint8_t totalLevel : {8, 24}) {
    const std::string song = writeSong(folder, "sine.s98", sineSong("Sine", 300, totalLevel));
    ASSERT_EQ(0, runOmbrix({"render", song, "-o", folder.file("sine.wav")}).status);
    // BS.1770 weights 997 Hz by 0 dB: the loudness of the sine in both sides is the power of
    // its samples, 10 log10 of the two sides' mean squares summed, full scale being 1.
    const std::vector<int16_t> samples = wavSamples(folder.file("sine.wav"));
    double power = 0;
    int peak = 0;
    for (int16_t sample : samples) {
      power += double(sample) * sample;
      peak = std::max(peak, std::abs(int(sample)));
    }
    const double expected = 10 * std::log10(power / (samples.size() / 2) / (32768.0 * 32768.0));
    ASSERT_LT(peak, 32767) << "the sine must not clip";

    const OmbrixResult json = runOmbrix({"info", "--loudness", "--json", song});
    ASSERT_EQ(0, json.status) << json.err;
    const double lufs = jsonNumber(json.out, "loudness_lufs");
    EXPECT_NEAR(expected, lufs, 0.1) << "total level " << int(totalLevel);
    EXPECT_NEAR(20 * std::log10(peak / 32768.0), jsonNumber(json.out, "true_peak_dbtp"), 0.1);
    EXPECT_NEAR(-18 - lufs, jsonNumber(json.out, "replaygain_db"), 0.011);
    EXPECT_NEAR(0, jsonNumber(json.out, "loudness_range_lu"), 0.1);

    const OmbrixResult text = runOmbrix({"info", "--loudness", song});
    char line[64];
    std::snprintf(line, sizeof line, "\nloudness: %.2f LUFS\n", lufs);
    EXPECT_NE(std::string::npos, text.out.find(line)) << text.out;
  }
}

TEST(InfoLoudness, SilenceHasNone) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "quiet.s98", S98Writer().wait(200).end().image());
  const OmbrixResult json = runOmbrix({"info", "--loudness", "--json", song});
  ASSERT_EQ(0, json.status) << json.err;
  EXPECT_NE(std::string::npos, json.out.find("\"loudness_lufs\": null")) << json.out;
  EXPECT_NE(std::string::npos, json.out.find("\"replaygain_db\": null")) << json.out;
  const OmbrixResult text = runOmbrix({"info", "--loudness", song});
  EXPECT_NE(std::string::npos, text.out.find("\nloudness: silence\n")) << text.out;
  EXPECT_NE(std::string::npos, text.out.find("\nreplaygain: none\n")) << text.out;
}

struct NormalizeCase {
  std::string song;
  std::vector<std::string> args;
  double reaches;    // the loudness the render must reach, within 0.5 LU
  bool peakLimited;  // the true peak keeps it from the target
};

void expectNormalized(const ScratchFolder& folder, const NormalizeCase& c) {
  std::vector<std::string> args = {"render", c.song, "-o", folder.file("normalized.wav")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const OmbrixResult result = runOmbrix(args);
  ASSERT_EQ(0, result.status) << result.err;
  const Measured measured = measureWav(folder.file("normalized.wav"));
  const std::string what = ::testing::PrintToString(c.args);
  EXPECT_NEAR(c.reaches, measured.lufs, 0.5) << what;
  EXPECT_LE(measured.truePeakDbtp, -1.0) << what;
  EXPECT_NE(std::string::npos, result.err.find(": --normalize: gain ")) << result.err;
  EXPECT_EQ(c.peakLimited, result.err.find("the true peak held at -1 dBTP") != std::string::npos)
      << what << ": " << result.err;
}

TEST(Normalize, ReachesItsTargetWithTheTruePeakAtMostMinusOneDbtp) {
  ScratchFolder folder;
  const std::string quiet = writeSong(folder, "quiet.s98", sineSong("Quiet", 300, 24));
  const std::string loud = writeSong(folder, "loud.s98", sineSong("Loud", 300, 0));
  // A sine's loudness in both sides is its peak level: at the ceiling it is -1 LUFS.
  const NormalizeCase cases[] = {
      {quiet, {"--normalize"}, -18, false},
      {quiet, {"--normalize", "-23"}, -23, false},
      {loud, {"--normalize", "-30.5"}, -30.5, false},
      {loud, {"--normalize", "0"}, -1, true},
  };
  for (const NormalizeCase& c : cases) expectNormalized(folder, c);

  const OmbrixResult both = runOmbrix({"render", quiet, "--gain", "3", "--normalize"});
  EXPECT_EQ(2, both.status);
  EXPECT_NE(std::string::npos, both.err.find("--gain and --normalize exclude each other"));
}

TEST(Normalize, OnSharedSongs) {
  REQUIRE_SHARED_DATA();
  ScratchFolder folder;
  // Lotus peaks at -4.7 dBTP at -17.8 LUFS: -14 is out of the true peak's reach by a little.
  const NormalizeCase cases[] = {
      {sharedPath("music/battleship.s98"), {"--normalize", "--seconds", "60"}, -18, false},
      {sharedPath("music/lotus.s98"), {"--normalize", "-14", "--seconds", "60"}, -14, true},
  };
  for (const NormalizeCase& c : cases) expectNormalized(folder, c);
}

}  // namespace
