// Tests of a listener's options in ombrix through the real binary: --gain scaling, rounding and
// saturating with the clipped samples counted, -q leaving only errors, -n leaving files that are
// there alone, and .m3u/.m3u8 playlists standing for their entries in render, info and play.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "wav_checks.h"

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// A sample scaled by gain decibels as --gain must give it: rounded to the nearest (halves away
// from zero), saturated to 16 bits.
int scaled(int sample, double gain, bool& clipped) {
  // Decibels of amplitude: 20 dB multiplies by 10, and -6.02 dB by about 0.5, so 1001 becomes
  // 500.53 and rounds to 501.
  const double exact = sample * std::pow(10.0, gain / 20);
  const double rounded = std::round(exact);
  // Judged after rounding and before saturating: 32767.4 rounds to 32767 and does not count,
  // 32767.5 rounds to 32768 and does. Exactly -32768 still fits.
  clipped = rounded > 32767 || rounded < -32768;
  return int(std::max(-32768.0, std::min(32767.0, rounded)));
}

// Renders the song once without gain, then recomputes each gained sample from that reference, so
// the test needs no stored expectations.
TEST(Gain, ScalesRoundsAndSaturatesTheSamplesCountingTheClipped) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 100, false));
  ASSERT_EQ(0, runOmbrix({"render", song, "-o", folder.file("plain.wav")}).status);
  const std::vector<int16_t> plain = wavSamples(folder.file("plain.wav"));
  // Both ends of the accepted range, -60 and 20, with fractions and an explicit plus sign between
  // them.
  for (const char* gain : {"-60", "-6.02", "-0.5", "+1.25", "12", "20"}) {
    const OmbrixResult result =
        runOmbrix({"render", song, "--gain", gain, "-o", folder.file("gained.wav")});
    ASSERT_EQ(0, result.status) << result.err;
    const std::vector<int16_t> gained = wavSamples(folder.file("gained.wav"));
    ASSERT_EQ(plain.size(), gained.size());
    int64_t clips = 0;
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      bool clipped = false;
      const int expected = scaled(plain[i], std::atof(gain), clipped);
      // Adds 1 for a clipped sample; left and right values count separately, as they do in the
      // interleaved data.
      clips += clipped;
      // The scale is kept to 2^-32: a sample a hair from a rounding half may round the other way.
      worst = std::max(worst, std::abs(expected - gained[i]));
    }
    EXPECT_LE(worst, 1) << gain;
    if (clips > 0) {
      // The message must carry the exact count, so the test's own notion of clipping has to agree
      // with the program's.
      const std::string says = std::to_string(clips) + " samples clipped by the gain of ";
      EXPECT_NE(std::string::npos, result.err.find(says)) << gain << ": " << result.err;
    } else {
      EXPECT_EQ(std::string::npos, result.err.find("clipped")) << gain << ": " << result.err;
    }
  }
  // Just below the range, above it, with a unit attached and with a third decimal: each is refused
  // as a usage error, status 2.
  for (const char* wrong : {"-60.01", "20.5", "3dB", "1.234", ""}) {
    const OmbrixResult result = runOmbrix({"render", song, "--gain", wrong});
    EXPECT_EQ(2, result.status) << wrong;
    EXPECT_NE(std::string::npos, result.err.find("--gain needs a number of decibels")) << wrong;
  }
}

// Each run includes a missing file, so there is one error to report and the status is 1. Comparing
// the whole of both outputs, not searching them, is what proves that titles, progress and notes
// are held back.
TEST(Quiet, LeavesNothingButErrors) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 30, false));
  const std::string other = writeSong(folder, "other.s98", toneSong("Other", 30, false));
  const std::string missing = folder.file("missing.s98");
  const std::vector<std::vector<std::string>> runs = {
      {"render", "-q", song, missing, "--gain", "20", "-o", folder.path().string()},
      {"render", "--quiet", "-j", "2", song, other, missing, "-o", folder.path().string()},
      {"info", "-q", "--loudness", song, missing},
      {"play", "-q", "--driver", "null", song, missing},
  };
  for (const auto& args : runs) {
    const OmbrixResult result = runOmbrix(args);
    EXPECT_EQ(1, result.status) << args[0];
    EXPECT_EQ("", result.out) << args[0];
    EXPECT_EQ("ombrix: " + missing + ": cannot open (no such file)\n", result.err) << args[0];
  }
  // The missing file must not keep the songs beside it from being rendered.
  EXPECT_TRUE(fs::exists(folder.file("song.wav")));
  EXPECT_TRUE(fs::exists(folder.file("other.wav")));
}

// What counts as there is the file a link leads to, not the link: to-there.wav is refused, while
// to-new.wav is rendered and creates new.wav.
TEST(NoClobber, LeavesAFileThereAloneAndNamesIt) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 30, false));
  writeFile(folder.file("there.wav"), {'o', 'l', 'd'});
  fs::create_symlink("there.wav", folder.file("to-there.wav"));
  fs::create_symlink("new.wav", folder.file("to-new.wav"));  // dangling: nothing is there
  // The order is harmless: no case creates a file that a later one expects to be absent.
  const struct {
    std::string output;
    int status;
  } cases[] = {{"there.wav", 1}, {"to-there.wav", 1}, {"to-new.wav", 0}, {"fresh.wav", 0}};
  for (const auto& c : cases) {
    const OmbrixResult result = runOmbrix({"render", song, "-n", "-o", folder.file(c.output)});
    EXPECT_EQ(c.status, result.status) << c.output << ": " << result.err;
    if (c.status != 0) {
      EXPECT_NE(std::string::npos,
                result.err.find("not rendered (" + folder.file(c.output) + " exists)"))
          << result.err;
    }
  }
  EXPECT_EQ((std::vector<unsigned char>{'o', 'l', 'd'}), readFile(folder.file("there.wav")));
  // 30 ticks of 10 ms are 13,230 frames; divided by 441 that is 30, times 100 gives 3000. The
  // integer division lets up to 440 extra frames pass.
  EXPECT_EQ(3000, wavFrames(folder.file("new.wav")) / 441 * 100);
  EXPECT_GT(wavFrames(folder.file("fresh.wav")), 0);

  // Workers of -j keep to it too, file by file.
  ScratchFolder out;
  const std::string other = writeSong(folder, "other.s98", toneSong("Other", 30, false));
  writeFile(out.file("song.wav"), {'o', 'l', 'd'});
  // One of the two outputs is there already: the status is 1, yet the other song is still
  // rendered.
  const OmbrixResult jobs =
      runOmbrix({"render", "-n", "-j", "2", song, other, "-o", out.path().string()});
  EXPECT_EQ(1, jobs.status);
  EXPECT_NE(std::string::npos, jobs.err.find(out.file("song.wav") + " exists")) << jobs.err;
  EXPECT_EQ((std::vector<unsigned char>{'o', 'l', 'd'}), readFile(out.file("song.wav")));
  EXPECT_GT(wavFrames(out.file("other.wav")), 0);
}

// One list with several kinds of entry goes through info, render and play. The missing entry makes
// the status 1 in each, but the entries after it are still handled.
TEST(Playlist, StandsForItsEntriesInOrder) {
  ScratchFolder folder;
  fs::create_directory(folder.path() / "songs");
  fs::create_directory(folder.path() / "lists");
  const std::string first = writeSong(folder, "songs/first.s98", toneSong("First", 50, false));
  writeSong(folder, "songs/second.s98", toneSong("Second", 50, false));
  writeSong(folder, "songs/\xC3\xA9t\xC3\xA9.s98", toneSong("Summer", 50, false));
  // Comments, blank lines, CRLF, a byte-order mark, names relative to the list, an absolute
  // name, a file:// URL with an escape, a list within the list and a missing entry.
  writeText(folder.file("lists/inner.m3u8"),
            "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,Summer\r\n../songs/\xC3\xA9t\xC3\xA9.s98\r\n");
  // The escape %6F is the letter o, so the URL leads to second.s98. The nested list comes last, so
  // its song must follow the others.
  writeText(folder.file("lists/all.m3u"),
            "#EXTM3U\n\n" + first + "\n../songs/missing.s98\nfile://" + folder.path().string() +
                "/songs/sec%6Fnd.s98\ninner.m3u8\n");
  const std::string list = folder.file("lists/all.m3u");
  // The message shows the list's folder joined to the entry as written, with the ../ left in
  // place.
  const std::string missing = folder.file("lists/../songs/missing.s98");

  const OmbrixResult info = runOmbrix({"info", list});
  EXPECT_EQ(1, info.status);
  EXPECT_EQ("ombrix: " + missing + ": cannot open (no such file)\n", info.err);
  const size_t a = info.out.find("title: First\n"), b = info.out.find("title: Second\n"),
               c = info.out.find("title: Summer\n");
  // The npos checks are needed beside the order: npos is the largest size_t, so a < b would also
  // hold if b were missing.
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b &&
              b < c)
      << info.out;

  ScratchFolder out;
  // Two workers may finish in either order, so the folder's contents are compared and not the
  // sequence.
  const OmbrixResult render = runOmbrix({"render", "-j", "2", list, "-o", out.path().string()});
  EXPECT_EQ(1, render.status);
  EXPECT_EQ((std::vector<std::string>{"first.wav", "second.wav", "\xC3\xA9t\xC3\xA9.wav"}),
            out.entries());

  const OmbrixResult play = runOmbrix({"play", "--driver", "null", list});
  EXPECT_EQ(1, play.status);
  // The position 0:00.000 marks the start of a song, so the offsets in stderr give the order in
  // which the songs began.
  const size_t p = play.err.find("First  0:00.000"), q = play.err.find("Second  0:00.000"),
               r = play.err.find("Summer  0:00.000");
  EXPECT_TRUE(p != std::string::npos && q != std::string::npos && r != std::string::npos && p < q &&
              q < r)
      << play.err;
}

TEST(Playlist, ThatCannotBeReadOrNamesNothingIsReported) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "song.s98", toneSong("Tone", 30, false));
  writeText(folder.file("empty.m3u"), "#EXTM3U\n# nothing but comments\n");
  // A list that names itself would expand without end; the limit on nesting turns that into an
  // error.
  writeText(folder.file("self.m3u"), "self.m3u\n");
  const struct {
    std::string list;
    std::string says;
  } cases[] = {
      {folder.file("none.m3u"), "none.m3u: cannot open (no such file)"},
      {folder.file("empty.m3u"), "empty.m3u: not played (the playlist names no file)"},
      {folder.file("self.m3u"), "self.m3u: not played (playlists are nested too deep)"},
  };
  for (const auto& c : cases) {
    // The good song follows the bad list, so its title in the output shows that the run went on
    // after the error.
    const OmbrixResult result = runOmbrix({"info", c.list, song});
    EXPECT_EQ(1, result.status) << c.list;
    EXPECT_NE(std::string::npos, result.err.find(c.says)) << result.err;
    EXPECT_NE(std::string::npos, result.out.find("title: Tone\n")) << c.list;  // still done
  }
}

}  // namespace
