// S98 versions 1 to 3 in the command-line player: read by default through the module, refused
// with --strict; rewrites of a version 0 song render sample for sample as the original; info names
// the version, the tick, the devices (and which are skipped) and every tag, in UTF-8, in time in
// proportion to the tags; odd files as collections hold them play, and refused headers name
// their fault.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "support/s98_later.h"
#include "wav_checks.h"

namespace {

// Runs the player end to end on songs built in memory. Each test puts its images into a
// ScratchFolder of its own, starts the program through runOmbrix and judges the exit status, the
// printed text or the WAV. renderedBytes renders to one fixed name and takes the bytes back
// through fileBytes before a later render writes that name again. fileBytes gives an empty image
// for a file it cannot open, so the tests check sizes before comparing.
Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples from rendering `song` with `extra` arguments, or nothing on failure. The files
// differ where the rewrites' tags do, in their INFO chunks.
std::vector<int16_t> renderedSamples(const ScratchFolder& folder, const std::string& song,
                                     const std::vector<std::string>& extra = {}) {
  const std::string out = folder.file("out.wav");
  std::vector<std::string> args = {"render", song, "-o", out};
  args.insert(args.end(), extra.begin(), extra.end());
  OmbrixResult result = runOmbrix(args);
  EXPECT_EQ(0, result.status) << result.err;
  return result.status == 0 ? wavSamples(out) : std::vector<int16_t>{};
}

TEST(LaterVersions, RewritesOfAVersion0SongRenderSampleForSampleAsIt) {
  ScratchFolder folder;
  const struct {
    const char* name;
    Bytes image;
    std::vector<std::string> extra;
  } songs[] = {{"tone", toneSong("Tone", 150, true), {}},
               {"demo", fileBytes(OMBRIX_DEMO_SONG), {"--seconds", "12"}}};
  for (const auto& song : songs) {
    ASSERT_GT(song.image.size(), 28u) << song.name;
    const std::vector<int16_t> original =
        renderedSamples(folder, writeSong(folder, "original.s98", song.image), song.extra);
    ASSERT_FALSE(original.empty());
    for (const LaterRewrite& rewrite : laterRewrites(song.image)) {
      const std::string path = writeSong(folder, std::string("rewrite-") + rewrite.suffix + ".s98",
                                         rewrite.image);
      EXPECT_TRUE(renderedSamples(folder, path, song.extra) == original)
          << song.name << " " << rewrite.suffix;
    }
  }
}

TEST(LaterVersions, StrictRefusesThemAsTheModuleDoesByDefault) {
  ScratchFolder folder;
  // Index 1 is the "as-v3-tagged" entry, hence version 3 in the message below; reordering
  // laterRewrites would change what is tested.
  const std::string song = writeSong(folder, "v3.s98", laterRewrites(toneSong("Tone", 20, false))[1].image);
  OmbrixResult result = runOmbrix({"info", "--strict", song});
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.err.find("v3.s98: not an S98 file (S98 format version '3' is "
                                               "not supported)"))
      << result.err;
  EXPECT_EQ(0, runOmbrix({"info", song}).status);
}

TEST(LaterVersions, InfoNamesVersionTickDevicesAndTags) {
  ScratchFolder folder;
  LaterLayout utf8;
  utf8.tickNumerator = 1;
  utf8.tickDenominator = 44100;
  utf8.devices = {{kOpnaType, kPc98OpnaClock, 0}, {5, 4000000, 0}, {2, 3993600, 0xC0}};
  utf8.hasTags = true;
  utf8.utf8Tags = true;
  utf8.tags = "title=\xE6\x9B\xB2\nartist=Someone\nTitle=again\ncomment=a \"quote\"\n";
  LaterLayout shiftJis = utf8;
  shiftJis.devices = {{15, 1789772, 0}};
  shiftJis.utf8Tags = false;
  shiftJis.tags = "title=\x89\xB9\x8A\x79\ngame=Game\n";
  const Bytes image = toneSong("", 10, false);
  const std::string first = writeSong(folder, "utf8.s98", rewriteAsLater(image, utf8));
  const std::string second = writeSong(folder, "sjis.s98", rewriteAsLater(image, shiftJis));

  OmbrixResult json = runOmbrix({"info", "--json", first, second});
  ASSERT_EQ(0, json.status) << json.err;
  const std::string firstLine = json.out.substr(0, json.out.find('\n'));
  const std::string secondLine = json.out.substr(json.out.find('\n') + 1);
  EXPECT_NE(std::string::npos,
            firstLine.find("\"title\": \"Someone - \xE6\x9B\xB2\""))
      << firstLine;
  EXPECT_NE(std::string::npos,
            firstLine.find(
                "\"version\": 3, \"tick\": \"1/44100 s\", \"tick_numerator\": 1, "
                "\"tick_denominator\": 44100, \"devices\": [{\"type\": \"OPNA (YM2608)\", "
                "\"type_number\": 4, \"clock\": 7987200, \"panning\": 0, \"skipped\": false}, "
                "{\"type\": \"OPM (YM2151)\", \"type_number\": 5, \"clock\": 4000000, "
                "\"panning\": 0, \"skipped\": false}, {\"type\": \"OPN (YM2203)\", \"type_number\": "
                "2, \"clock\": 3993600, \"panning\": 192, \"skipped\": false}], \"tags\": "
                "{\"title\": \"\xE6\x9B\xB2\", \"artist\": \"Someone\", \"comment\": \"a "
                "\\\"quote\\\"\"}}"))
      << firstLine;
  EXPECT_NE(std::string::npos,
            secondLine.find("\"devices\": [{\"type\": \"PSG (AY-3-8910)\", \"type_number\": 15, "
                            "\"clock\": 1789772, \"panning\": 0, \"skipped\": false}], \"tags\": "
                            "{\"title\": \"\xE9\x9F\xB3\xE6\xA5\xBD\", \"game\": \"Game\"}}"))
      << secondLine;

  OmbrixResult text = runOmbrix({"info", first});
  ASSERT_EQ(0, text.status) << text.err;
  EXPECT_NE(std::string::npos,
            text.out.find("version: 3\ntick: 1/44100 s\ndevice: OPNA (YM2608), 7987200 Hz\n"
                          "device: OPM (YM2151), 4000000 Hz\n"
                          "device: OPN (YM2203), 3993600 Hz, panning 0xC0\n"
                          "tag title: \xE6\x9B\xB2\ntag artist: Someone\ntag comment: a \"quote\"\n"))
      << text.out;
}

TEST(LaterVersions, SongsForSeveralDevicesSound) {
  ScratchFolder folder;
  for (const Bytes& image : {twoOpnaSong(), opnAndPsgSong(), opmSong(), opn2Song(), opnaAndOpmSong()}) {
    const std::string song = writeSong(folder, "devices.s98", image);
    OmbrixResult result = runOmbrix({"render", song, "-o", folder.file("out.wav")});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_TRUE(hasSound(folder.file("out.wav")));
    OmbrixResult info = runOmbrix({"info", song});
    ASSERT_EQ(0, info.status) << info.err;
    EXPECT_EQ(std::string::npos, info.out.find("skipped")) << info.out;
  }
}

// Files as they come: a write to a device the file does not list is skipped (today's reading
// ended a 3 s song there, at 1 s); a version 2 title that is a tag block gives tags; a tag offset
// that points nowhere leaves the file untitled. Headers that cannot be played name their fault.
TEST(LaterVersions, OddFilesPlayAndRefusalsNameTheirFault) {
  ScratchFolder folder;
  Bytes unlisted = rewriteAsLater(toneSong("", 100, false), LaterLayout());
  unlisted.pop_back();  // the end byte
  unlisted.insert(unlisted.end(), {0x02, 0x28, 0x00, 0xFE, 0xC6, 0x01, 0xFD});  // 200 ticks more
  LaterLayout version2;
  version2.version = 2;
  version2.hasTags = true;
  version2.tags = "title=Song\nartist=Someone\n";
  Bytes tagsOutside = rewriteAsLater(toneSong("", 10, false), LaterLayout());
  putLe32(tagsOutside, 16, 0x7FFFFFFF);
  LaterLayout many;
  many.devices.assign(65, {kOpnaType, kPc98OpnaClock, 0});
  LaterLayout longTick;
  longTick.tickNumerator = 48696;
  longTick.tickDenominator = 1;
  const struct {
    const char* name;
    Bytes image;
    std::string expected;  // on stdout, or on stderr when the file is refused
    bool refused;
  } cases[] = {
      {"unlisted.s98", unlisted, "\nlength_ms: 3000\n", false},
      {"version2.s98", rewriteAsLater(toneSong("", 10, false), version2),
       "title: Someone - Song\n", false},
      {"outside.s98", tagsOutside, "title:  [ outside.s98]\n", false},
      {"many.s98", rewriteAsLater(toneSong("", 10, false), many),
       "many.s98: bad S98 header (65 devices; at most 64)\n", true},
      {"tick.s98", rewriteAsLater(toneSong("", 10, false), longTick),
       "tick.s98: bad S98 header (its tick of 48696/1 s, 48696 s, is too long: at most 48695.77 "
       "s)\n",
       true},
  };
  for (const auto& c : cases) {
    const std::string song = writeSong(folder, c.name, c.image);
    const OmbrixResult result = runOmbrix({"info", song});
    EXPECT_EQ(result.status, c.refused ? 1 : 0) << c.name << ": " << result.err;
    EXPECT_NE((c.refused ? result.err : result.out).find(c.expected), std::string::npos)
        << c.name << ": " << result.out << result.err;
  }
}

// 100,000 tags of distinct names, and each once more in another case: each name is listed once,
// with its first value, in file order.
TEST(LaterVersions, InfoListsEveryTagOnce) {
  ScratchFolder folder;
  LaterLayout layout;
  layout.hasTags = true;
  constexpr int kTags = 100000;
  for (int i = 0; i < kTags; ++i) {
    layout.tags += "name" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  }
  for (int i = 0; i < kTags; ++i) layout.tags += "NAME" + std::to_string(i) + "=again\n";
  const std::string song =
      writeSong(folder, "tags.s98", rewriteAsLater(toneSong("", 10, false), layout));
  const OmbrixResult result = runOmbrix({"info", song});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string expected;
  for (int i = 0; i < kTags; ++i) {
    expected += "tag name" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  }
  EXPECT_NE(result.out.find(expected), std::string::npos);
  EXPECT_EQ(result.out.find("again"), std::string::npos);
}

}  // namespace
