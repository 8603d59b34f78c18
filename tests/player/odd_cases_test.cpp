// Tests of ombrix's answers for the odd cases: streams cut off or cut short by the bound on a
// second's commands, loop points and where they fall, skipped devices (each warned of once by
// info, render and play alike), a start time past the end of a song, a rhythm kit that is
// missing or incomplete, and libao drivers that write files.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "support/s98_later.h"

namespace fs = std::filesystem;

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A song whose stream is a wait of `ticks` ticks, then the loop point, another wait and an end
// byte, or a write cut off by the end of the file.
Bytes loopedSong(uint32_t ticksBeforeLoop, bool cutOff) {
  S98Writer song;
  song.title("Looped").wait(ticksBeforeLoop).markLoop().wait(50);
  if (cutOff)
    song.raw({0x00, 0x28});
  else
    song.end();
  return song.image();
}

std::string hexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

Bytes withLoopOffset(Bytes image, uint32_t loopOffset) {
  for (int i = 0; i < 4; ++i) image[24 + i] = uint8_t(loopOffset >> (8 * i));
  return image;
}

TEST(Info, SaysWhereTheLoopStartsAndWarnsAboutOddStreams) {
  ScratchFolder folder;
  const Bytes ended = loopedSong(150, false);
  const Bytes cut = loopedSong(150, true);
  const struct {
    std::string name;
    Bytes image;
    std::string loops;
    std::string loopMs;
    std::vector<std::string> warnings;
  } cases[] = {
      {"ended.s98", ended, "yes, loop from 0:01.500", "1500", {}},
      {"cut.s98", cut, "yes, loop from 0:01.500", "1500",
       {"warning: the stream ends without an end byte (the file may be cut off)"}},
      {"outside.s98", withLoopOffset(ended, 0x10000), "yes, loop offset outside the stream",
       "null", {"warning: the loop offset 0x10000 is outside the stream"}},
      // one byte into the wait command before the loop point: inside the image, no command there
      {"midway.s98", withLoopOffset(ended, uint32_t(ended.size()) - 4),
       "yes, loop offset outside the stream", "null",
       {"is outside the stream"}},
      {"plain.s98", toneSong("Plain", 10, false), "no", "null", {}},
  };
  for (const auto& c : cases) {
    std::string path = folder.file(c.name);
    writeFile(path, c.image);
    OmbrixResult text = runOmbrix({"info", path});
    OmbrixResult json = runOmbrix({"info", "--json", path});
    EXPECT_EQ(0, text.status) << c.name << text.err;
    EXPECT_NE(std::string::npos, text.out.find("\nloops: " + c.loops + "\n")) << text.out;
    EXPECT_NE(std::string::npos, json.out.find("\"loop_ms\": " + c.loopMs + ",")) << json.out;
    EXPECT_EQ(c.warnings.size(), occurrences(text.err, "ombrix: " + path + ": warning: "))
        << text.err;
    for (const std::string& warning : c.warnings) {
      EXPECT_NE(std::string::npos, text.err.find(warning)) << text.err;
      EXPECT_NE(std::string::npos, json.err.find(warning)) << json.err;
    }
  }
}

// What info warns of, render and play warn of too, once a file, and still exit with 0: here a
// device not emulated, one past the four that play, a stream cut off and a loop offset inside a
// command; and, in a version 0 file, more commands in one second than a second may hold.
TEST(Warnings, RenderAndPlayWarnOnceAsInfoDoes) {
  ScratchFolder folder;
  LaterLayout devices;
  devices.devices = {{99, 4000000, 0}};  // a type outside the S98 list
  for (int i = 0; i < 5; ++i) devices.devices.push_back({kOpnaType, kPc98OpnaClock, 0});
  // The stream ends in the wait 0xFE 0x30 and a write cut off after its register; the loop
  // offset names the wait's count byte.
  Bytes odd = rewriteAsLater(loopedSong(10, false), devices);
  odd.back() = 0x00;
  odd.push_back(0x28);
  const uint32_t loopOffset = uint32_t(odd.size()) - 3;
  putLe32(odd, 24, loopOffset);
  S98Writer dense;
  dense.markLoop();
  for (int i = 0; i < 270000; ++i) dense.write(0x10, 0);
  const struct {
    std::string name;
    Bytes image;
    std::vector<std::string> warnings;
  } cases[] = {
      {"odd.s98", odd,
       {"warning: device 1, unknown at 4000000 Hz, is skipped: the module does not play it\n",
        "warning: device 6, OPNA (YM2608) at 7987200 Hz, is skipped: at most 12 devices play, 4 of them on YM2608 chips\n",
        "warning: the stream ends without an end byte (the file may be cut off)\n",
        "warning: the loop offset 0x" + hexText(loopOffset) +
            " is outside the stream\n"}},
      {"dense.s98", dense.wait(1).end().image(),
       {"warning: the stream holds more than 262144 commands in one second of song time and "
        "ends at 0:00.000 (the file may be damaged)\n"}},
  };
  for (const auto& c : cases) {
    const std::string path = folder.file(c.name);
    writeFile(path, c.image);
    const OmbrixResult runs[] = {
        runOmbrix({"info", path}),
        runOmbrix({"render", "--seconds", "0.1", "-o", folder.file("out.wav"), path}),
        runOmbrix({"play", "--driver", "null", "--loops", "1", "--fade", "0", path})};
    for (const OmbrixResult& run : runs) {
      EXPECT_EQ(0, run.status) << c.name << ": " << run.err;
      EXPECT_EQ(c.warnings.size(), occurrences(run.err, "ombrix: " + path + ": warning: "))
          << run.err;
      for (const std::string& warning : c.warnings) {
        EXPECT_EQ(1u, occurrences(run.err, "ombrix: " + path + ": " + warning)) << run.err;
      }
    }
  }
}

TEST(Render, AStartPastTheEndOfASongWithoutALoopIsAnError) {
  ScratchFolder folder;
  std::string song = folder.file("song.s98"), looping = folder.file("looping.s98");
  writeFile(song, toneSong("Tone", 200, false));
  writeFile(looping, toneSong("Loop", 200, true));
  OmbrixResult past = runOmbrix({"render", song, "--start", "2001", "-o", folder.file("a.wav")});
  EXPECT_EQ(1, past.status);
  EXPECT_NE(std::string::npos,
            past.err.find("not rendered (--start 2001 ms is past the end of the song, 0:02.000)"))
      << past.err;
  EXPECT_FALSE(fs::exists(folder.file("a.wav")));
  // A looping song goes on past its length: the start lands in a later pass.
  OmbrixResult looped = runOmbrix(
      {"render", looping, "--start", "5000", "--seconds", "1", "-o", folder.file("b.wav")});
  EXPECT_EQ(0, looped.status) << looped.err;
}

// A copy of the module in a folder of its own with `samples` of the rhythm kit beside it.
std::string moduleWithKit(const ScratchFolder& folder, size_t samples) {
  fs::path module = moduleFolder() / fs::path(OMBRIX_MODULE).filename();
  fs::copy_file(module, folder.path() / module.filename());
  std::vector<fs::path> kit;
  for (const auto& entry : fs::directory_iterator(moduleFolder())) {
    if (entry.path().filename().string().rfind("2608_", 0) == 0) kit.push_back(entry.path());
  }
  EXPECT_EQ(6u, kit.size());
  for (size_t i = 0; i < samples && i < kit.size(); ++i) {
    fs::copy_file(kit[i], folder.path() / kit[i].filename());
  }
  return (folder.path() / module.filename()).string();
}

TEST(RhythmKit, AMissingOrIncompleteKitIsReportedOnce) {
  ScratchFolder songs;
  std::string first = songs.file("first.s98"), second = songs.file("second.s98");
  writeFile(first, toneSong("A", 10, false));
  writeFile(second, toneSong("B", 10, false));
  for (size_t samples : {size_t(0), size_t(5), size_t(6)}) {
    ScratchFolder folder;
    std::string module = moduleWithKit(folder, samples);
    std::string folderText = fs::canonical(folder.path()).string() + "/";
    std::string warning = "rhythm samples not found in " + folderText + ": drums will be silent";
    size_t expected = samples == 6 ? 0 : 1;
    OmbrixResult render =
        runOmbrix({"--module", module, "render", first, second, "-o", songs.path().string()});
    EXPECT_EQ(0, render.status) << render.err;
    EXPECT_EQ(expected, occurrences(render.err, "ombrix: " + warning + "\n")) << render.err;
    OmbrixResult version = runOmbrix({"--module", module, "--version"});
    EXPECT_NE(std::string::npos,
              version.out.find(expected ? warning : "rhythm samples in " + folderText + "\n"))
        << version.out;
    OmbrixResult info = runOmbrix({"--module", module, "info", first});
    EXPECT_EQ("", info.err);
  }
}

TEST(Play, LibaosFileDriversAreRefusedInFavourOfRender) {
  ScratchFolder folder;
  std::string song = folder.file("song.s98");
  writeFile(song, toneSong("Tone", 10, false));
  for (const char* driver : {"wav", "raw", "au"}) {
    OmbrixResult result = runOmbrix({"play", "--driver", driver, song});
    EXPECT_EQ(1, result.status) << driver;
    EXPECT_EQ("ombrix: cannot play: libao's " + std::string(driver) +
                  " driver writes a file, not to a sound device: use ombrix render to write a WAV "
                  "file\n",
              result.err);
  }
}

}  // namespace
