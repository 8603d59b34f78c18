// Tests of ombrix through the real binary and the real module: info and render on every outer
// form, the shape of rendered WAV files, bad input, --version and play on libao's null driver.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "fixture_songs.h"
#include "ombrix_run.h"
#include "support/shared_data.h"
#include "wav_checks.h"

namespace {

// Expected frame counts are worked out from this rate, so a test fails if a WAV is even one frame
// longer or shorter than its playing time.
constexpr int64_t kFramesPerSecond = 44100;
#if defined(__x86_64__)
// Chosen when the tests are compiled and compared with what --version prints, so the tests and the
// program must be built for the same processor type.
constexpr const char* kBuiltArchitecture = "x86-64 (64-bit)";
#elif defined(__i386__)
constexpr const char* kBuiltArchitecture = "x86 (32-bit)";
#elif defined(__aarch64__)
constexpr const char* kBuiltArchitecture = "arm64 (64-bit)";
#else
constexpr const char* kBuiltArchitecture = "unknown";
#endif

// Pairs a way of packing the song with the exact text that info prints after "form: ". The same
// text also gives each test instance its name.
struct FormCase {
  S98Form form;
  const char* formText;
};

class EveryForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(EveryForm, InfoAndRenderReadTheSong) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 123, true), GetParam().form);

  // The loop runs over the whole song: first pass 1.23 s, a second pass and an 8 s fade.
  OmbrixResult info = runOmbrix({"info", song});
  ASSERT_EQ(0, info.status) << info.err;
  // The whole of standard output is compared, so adding, dropping or reordering a line of info
  // breaks this test. The length is 1230 + 1230 + 8000 = 10460 ms, where 123 ticks of 10 ms make
  // one pass.
  EXPECT_EQ("file: " + song +
                "\ntitle: Tone\nlength: 0:10.460\nlength_ms: 10460\nfirst_pass: 0:01.230\n"
                "loop_length: 0:01.230\nending: 2 passes of the loop, 8 s fade\nform: " +
                GetParam().formText +
                "\nloops: yes, loop from 0:00.000\nversion: 0\ntick: 10/1000 s\n"
                "device: OPNA (YM2608), 7987200 Hz\n",
            info.out);

  OmbrixResult render = runOmbrix({"render", song, "-o", folder.file("out.wav")});
  ASSERT_EQ(0, render.status) << render.err;
  // The product is taken before the division: 10460 * 44100 / 1000 is exactly 461286 frames.
  // Dividing first would cut 44.1 down to 44 and give 460240.
  EXPECT_EQ(10460 * kFramesPerSecond / 1000, wavFrames(folder.file("out.wav")));
  EXPECT_TRUE(hasSound(folder.file("out.wav")));
  EXPECT_NE(std::string::npos,
            render.err.find("song.s98: \"Tone\", length 0:10.460 (10460 ms), rendered 10.460 s"))
      << render.err;
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm,
                         ::testing::Values(FormCase{S98Form::plain, "plain"},
                                           FormCase{S98Form::gzip, "gzip"},
                                           FormCase{S98Form::tarGzip, "tar.gz"},
                                           FormCase{S98Form::zlibImage, "zlib image"}),
                         [](const auto& info) {
                           // GoogleTest refuses parameter names with spaces or dots, and names
                           // must differ within a suite. "tar.gz" becomes "tar_gz" and "zlib
                           // image" becomes "zlib_image"; a new form text with other punctuation
                           // needs its own replacement here.
                           std::string name = info.param.formText;
                           for (char& c : name)
                             if (c == ' ' || c == '.') c = '_';
                           return name;
                         });

TEST(Render, LengthFollowsSecondsStartAndTheSong) {
  ScratchFolder folder;
  // 200 ticks of 10 ms make a song of 2 s without a loop, which is what the frame counts of the
  // first cases build on.
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 200, false));
  std::string looping = writeSong(folder, "looping.s98", emptySong(true));
  std::string silent = writeSong(folder, "silent.s98", emptySong(false));
  // --seconds counts seconds while --start counts milliseconds. 1.5 s give 1.5 * 44100 = 66150
  // frames, and starting 500 ms into the 2 s song leaves the same 66150. With --seconds 0.01 the
  // count is 441.
  const struct {
    std::vector<std::string> args;
    int64_t frames;
  } cases[] = {
      {{song}, 2 * kFramesPerSecond},
      {{song, "--seconds", "1.5"}, 66150},
      {{song, "--seconds", "3"}, 3 * kFramesPerSecond},  // past the end: silence
      {{song, "--start", "500"}, 66150},                 // the rest of the song
      {{song, "--start", "500", "--seconds", "0.01"}, 441},
      {{song, "--start", "2000"}, 0},                    // at the end: nothing left
      {{looping}, 0},                                   // ends at once: its length
      {{looping, "--loops", "0"}, 60 * kFramesPerSecond},  // endless, length 0: one minute
      {{silent}, 0},                                    // length 0, no loop: its length
      {{silent, "--seconds", "1"}, kFramesPerSecond},   // ended: silence up to the time asked
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"render", "-o", folder.file("out.wav")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    OmbrixResult result = runOmbrix(args);
    // A failed run must end the test here: every case writes the same out.wav, so going on would
    // measure the file left by the case before.
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(c.frames, wavFrames(folder.file("out.wav"))) << ::testing::PrintToString(c.args);
  }
}

TEST(Render, PacingLikeASoundCardChangesNoByte) {
  // 45 s: the paced output runs out of room about every 20 s, so the module waits twice.
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 200, true));
  // The two runs differ only in the environment variable and in the output name, which is "0.wav"
  // or "1.wav" after its value.
  for (const char* paced : {"0", "1"}) {
    OmbrixResult result = runOmbrix({"render", song, "--seconds", "45", "-o", folder.file(std::string(paced) + ".wav")},
                                    "", {std::string("OMBRIX_RENDER_PACED=") + paced});
    ASSERT_EQ(0, result.status) << result.err;
  }
  // Checked apart from the comparison below, since two files cut short in the same way would still
  // be equal. 45 s are 1984500 frames.
  EXPECT_EQ(45 * kFramesPerSecond, wavFrames(folder.file("0.wav")));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of two files of
  // several megabytes.
  EXPECT_TRUE(readFile(folder.file("0.wav")) == readFile(folder.file("1.wav")));
}

TEST(Render, StartsAtTheSeekTarget) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "late.s98", lateToneSong(100, 100));
  // The first half second has to be silent. Otherwise a render that ignored --start would also
  // have sound, and the check of b.wav would prove nothing.
  OmbrixResult fromStart =
      runOmbrix({"render", song, "--seconds", "0.5", "-o", folder.file("a.wav")});
  OmbrixResult fromTone = runOmbrix(
      {"render", song, "--start", "1000", "--seconds", "0.5", "-o", folder.file("b.wav")});
  ASSERT_EQ(0, fromStart.status) << fromStart.err;
  ASSERT_EQ(0, fromTone.status) << fromTone.err;
  EXPECT_FALSE(hasSound(folder.file("a.wav")));
  EXPECT_TRUE(hasSound(folder.file("b.wav")));
  EXPECT_EQ(22050, wavFrames(folder.file("b.wav")));
}

// A forward seek replays from where the song stands, so a render from --start must not let the
// play thread make blocks before the seek has reached it. Sharing one processor with a busy
// thread makes the player's main thread lose the processor between Play and the seek now and
// then; every render of a busy song must still give the same bytes.
TEST(Render, FromAStartTheSameBytesHoweverTheThreadsAreScheduled) {
  REQUIRE_SHARED_DATA();
  ScratchFolder folder;
  const std::string song = sharedPath("music/lotus.s98");
  cpu_set_t oneProcessor, before;
  // The mask is kept so that it can be put back at the end; without that, later tests in this
  // process would stay bound to one processor.
  ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
  CPU_ZERO(&oneProcessor);
  // Takes the first processor this process may use. Number 0 may lie outside the allowed set, for
  // example in a container, and binding to it would then fail.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &oneProcessor);
      break;
    }
  }
  // Affinity is inherited by child processes, so the ombrix runs started from this thread share
  // the one processor with the rival thread below.
  ASSERT_EQ(0, sched_setaffinity(0, sizeof oneProcessor, &oneProcessor));
  // Atomic because two threads use it: with a plain bool the compiler could read it once and spin
  // for ever. Relaxed order is enough, as the flag guards no other data.
  std::atomic<bool> busy{true};
  std::thread rival([&] {
    sched_setaffinity(0, sizeof oneProcessor, &oneProcessor);
    while (busy.load(std::memory_order_relaxed)) {
    }
  });
  std::vector<std::vector<unsigned char>> renders;
  for (int i = 0; i < 40; ++i) {
    const std::string wav = folder.file(std::to_string(i) + ".wav");
    OmbrixResult result =
        runOmbrix({"render", song, "--strict", "--start", "500", "--seconds", "0.3", "-o", wav});
    // EXPECT and not ASSERT: returning from the test here would destroy a std::thread that has not
    // been joined, which ends the whole test program, and would skip restoring the affinity.
    EXPECT_EQ(0, result.status) << result.err;
    renders.push_back(readFile(wav));
  }
  // The flag has to be cleared before the join, or the join would wait for a loop that never ends.
  busy = false;
  rival.join();
  sched_setaffinity(0, sizeof before, &before);
  // Comparing each render with the first is enough to show that all 40 are the same.
  for (size_t i = 1; i < renders.size(); ++i) EXPECT_TRUE(renders[i] == renders[0]) << "render " << i;
}

TEST(Render, SeveralFilesGoIntoTheFolderNamedAfterTheirInputs) {
  ScratchFolder songs, out;
  std::string first = writeSong(songs, "first.s98", toneSong("A", 10, false));
  // Only the last extension is replaced by .wav, so "second.s98.gz" must become "second.s98.wav"
  // and not "second.wav".
  std::string second = writeSong(songs, "second.s98.gz", toneSong("B", 20, false), S98Form::gzip);
  OmbrixResult result = runOmbrix({"render", first, second, "-o", out.path().string()});
  ASSERT_EQ(0, result.status) << result.err;
  EXPECT_EQ((std::vector<std::string>{"first.wav", "second.s98.wav"}), out.entries());
  EXPECT_EQ(4410, wavFrames(out.file("first.wav")));
  EXPECT_EQ(8820, wavFrames(out.file("second.s98.wav")));

  // Two inputs cannot share one WAV file, and x.wav does not exist as a folder. This ends in
  // status 1, not in the status 2 of a usage error.
  OmbrixResult notAFolder = runOmbrix({"render", first, second, "-o", out.file("x.wav")});
  EXPECT_EQ(1, notAFolder.status);
  EXPECT_NE(std::string::npos, notAFolder.err.find("-o must name an existing folder"));
}

// A damaged copy of a gzip file: a byte in the middle of its deflate data flipped.
Bytes damagedGzip(const Bytes& image) {
  Bytes bytes = inForm(image, S98Form::gzip);
  // XOR with a value other than zero is sure to change the byte, and the length stays as it was,
  // so the damage shows only when the data is unpacked.
  bytes[bytes.size() / 2] ^= 0x55;
  return bytes;
}

// Takes its bytes by value, so the caller's image stays whole for the other cases. keep must not
// exceed the size, since resize would then append zeros instead of cutting.
Bytes cutOff(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

TEST(BadInput, EachFileGetsOneLineAndTheOthersAreStillDone) {
  ScratchFolder songs;
  const Bytes image = toneSong("Tone", 50, false);
  Bytes wrongVersion = image;
  // The fourth byte follows the letters "S98" and holds the version digit that the message quotes.
  wrongVersion[3] = '4';
  Bytes damagedImage = inForm(image, S98Form::zlibImage);
  damagedImage.back() ^= 0xFF;
  std::string text = "just some text, not a song\n";
  // Each message is compared only with the start of a line, so "not an S98 file" also accepts a
  // line that goes on with a reason. The bomb unpacks to (64 << 20) + 1 = 67108865 bytes, a single
  // byte over the limit of 64 MiB.
  const struct {
    std::string name;
    Bytes bytes;
    const char* message;
  } files[] = {
      {"empty.s98", {}, "not an S98 file (the file is empty)"},
      {"text.s98", Bytes(text.begin(), text.end()), "not an S98 file"},
      {"version4.s98", wrongVersion, "not an S98 file (S98 format version '4' is not supported)"},
      {"short.s98", cutOff(image, 20), "not an S98 file"},
      {"damaged.s98.gz", damagedGzip(image), "damaged compressed data"},
      {"cut.s98.gz", cutOff(inForm(image, S98Form::gzip), 30), "damaged compressed data"},
      {"damaged-image.s98", damagedImage, "damaged compressed data"},
      {"plain.tar", inForm(image, S98Form::tar), "not an S98 file"},
      {"bomb.s98.gz", gzipBytes(Bytes((64 << 20) + 1, kEndByte)),
       "too large (its content is larger than 64 MiB)"},
      {"huge-image.s98", zlibImageFile(image, 0xFFFFFFFFu),
       "too large (its zlib image is larger than 64 MiB)"},
  };
  // Both lists must grow in the same order, because the error lines are later matched with the
  // expected ones by position.
  std::vector<std::string> args;
  std::vector<std::string> expected;
  for (const auto& f : files) {
    writeFile(songs.file(f.name), f.bytes);
    args.push_back(songs.file(f.name));
    expected.push_back("ombrix: " + songs.file(f.name) + ": " + f.message);
  }
  args.push_back(songs.file("missing.s98"));
  expected.push_back("ombrix: " + songs.file("missing.s98") + ": cannot open (no such file)");
  args.push_back(songs.path().string());
  expected.push_back("ombrix: " + songs.path().string() + ": cannot open (it is a directory)");
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // program that simply opened this path would hang.
  ASSERT_EQ(0, mkfifo(songs.file("pipe.s98").c_str(), 0600));
  args.push_back(songs.file("pipe.s98"));
  expected.push_back("ombrix: " + songs.file("pipe.s98") + ": cannot open (not a regular file)");
  // The good song comes last and has no entry in expected: it is reached only if none of the
  // failures before it stops the run.
  std::string good = writeSong(songs, "good.s98", image);
  args.push_back(good);

  for (const char* command : {"info", "render"}) {
    ScratchFolder out;
    std::vector<std::string> commandArgs = {command};
    commandArgs.insert(commandArgs.end(), args.begin(), args.end());
    if (std::string(command) == "render") {
      commandArgs.push_back("-o");
      commandArgs.push_back(out.path().string());
    }
    OmbrixResult result = runOmbrix(commandArgs);
    EXPECT_EQ(1, result.status) << command;
    std::vector<std::string> lines;
    // Splits standard error at the newlines. For "a\nb\n" it takes "a" from 0 to 1 and "b" from 2
    // to 3; text after the last newline is left out.
    for (size_t start = 0, end; (end = result.err.find('\n', start)) != std::string::npos;
         start = end + 1) {
      std::string line = result.err.substr(start, end - start);
      // Searching backwards from position 0 tests for a prefix. Lines without it, such as render's
      // summary of the good song, must not count as errors.
      if (line.rfind("ombrix: ", 0) == 0) lines.push_back(line);
    }
    // An ASSERT, because the loop below indexes lines by the positions of expected and would read
    // past the end if there were fewer.
    ASSERT_EQ(expected.size(), lines.size()) << result.err;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(0u, lines[i].find(expected[i])) << command << ": " << lines[i];
    }
    if (std::string(command) == "info") {
      EXPECT_NE(std::string::npos, result.out.find("file: " + good));
    } else {
      EXPECT_EQ((std::vector<std::string>{"good.wav"}), out.entries());  // and no partial WAV
    }
  }
}

TEST(BadInput, AFailedRenderLeavesTheOldFileAndNoPartialOne) {
  ScratchFolder folder;
  writeFile(folder.file("out.wav"), {'o', 'l', 'd'});
  writeFile(folder.file("bad.s98"), {'S', '9', '8'});
  OmbrixResult result = runOmbrix({"render", folder.file("bad.s98"), "-o", folder.file("out.wav")});
  EXPECT_EQ(1, result.status);
  // Listing the folder, not just looking at out.wav, also catches a temporary file left under some
  // other name.
  EXPECT_EQ((std::vector<std::string>{"bad.s98", "out.wav"}), folder.entries());
  EXPECT_EQ((std::vector<unsigned char>{'o', 'l', 'd'}), readFile(folder.file("out.wav")));
}

// Nor the player's private copy of the module's settings.
TEST(BadInput, AnInterruptedRenderLeavesNoPartialFile) {
  ScratchFolder folder;
  // A temporary folder of its own lets the test see what the player leaves behind, apart from the
  // files of other programs.
  ScratchFolder temporary;
  std::string song = writeSong(folder, "long.s98", toneSong("Long", 100, true));
  // The song is endless and 3600 s would be 158760000 frames, so the render is still at work when
  // it is interrupted. A short one could finish first and leave a valid WAV.
  OmbrixResult result = runOmbrix(
      {"render", song, "--loops", "0", "--seconds", "3600", "-o", folder.file("out.wav")}, "",
      {"TMPDIR=" + temporary.path().string()}, 300);
  EXPECT_TRUE(temporary.entries().empty());
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.err.find("long.s98: interrupted (no WAV file written)"))
      << result.err;
  EXPECT_EQ((std::vector<std::string>{"long.s98"}), folder.entries());
}

TEST(Info, JsonGivesOneObjectPerFile) {
  ScratchFolder folder;
  // The title holds both characters that JSON must escape, the quote and the backslash, with the
  // backslash last, where a missing escape would swallow the closing quote.
  std::string song =
      writeSong(folder, "quote.s98", toneSong("Say \"hi\"\\", 10, false), S98Form::tarGzip);
  OmbrixResult result = runOmbrix({"info", "--json", song, folder.file("missing.s98")});
  EXPECT_EQ(1, result.status);
  // The output is one object per line and not an array, and a file that fails still gets its
  // object. Fields without a value for a song that does not loop are null, not left out.
  EXPECT_EQ("{\"file\": \"" + song +
                "\", \"title\": \"Say \\\"hi\\\"\\\\\", \"length\": \"0:00.100\", "
                "\"length_ms\": 100, \"first_pass_ms\": 100, \"loop_length_ms\": null, "
                "\"loop_count\": 2, \"fade_seconds\": 8, \"form\": \"tar.gz\", \"loops\": false, "
                "\"loop_ms\": null, \"version\": 0, \"tick\": \"10/1000 s\", "
                "\"tick_numerator\": 10, \"tick_denominator\": 1000, \"devices\": [{\"type\": "
                "\"OPNA (YM2608)\", \"type_number\": 4, \"clock\": 7987200, \"panning\": 0, "
                "\"skipped\": false}], \"tags\": {}}\n"
                "{\"file\": \"" +
                folder.file("missing.s98") +
                "\", \"error\": \"cannot open\", "
                "\"detail\": \"no such file\"}\n",
            result.out);
}

TEST(Info, AShiftJisTitleIsPrintedAsUtf8) {
  ScratchFolder folder;
  // "音楽" in Shift-JIS; its second byte of the first character is not a separator.
  std::string song = writeSong(folder, "jp.s98", toneSong("\x89\xB9\x8A\x79", 10, false));
  OmbrixResult result = runOmbrix({"info", song});
  ASSERT_EQ(0, result.status) << result.err;
  // The four Shift-JIS bytes become two UTF-8 characters of three bytes each. The newline in the
  // search text makes sure that nothing follows them.
  EXPECT_NE(std::string::npos, result.out.find("title: \xE9\x9F\xB3\xE6\xA5\xBD\n")) << result.out;
}

TEST(Version, NamesTheModuleAndItsSettingsFile) {
  OmbrixResult result = runOmbrix({"--version"});
  ASSERT_EQ(0, result.status) << result.err;
  // canonical resolves symbolic links and relative parts, so the program has to print the resolved
  // folder too. The slash is added because canonical returns the folder without one.
  std::string folder = std::filesystem::canonical(moduleFolder()).string() + "/";
  EXPECT_EQ("Ombrix v0.3 (x86)\narchitecture: " + std::string(kBuiltArchitecture) + "\nmodule: " + folder +
                "in_ombrix.so\nplugin.ini: " + folder + "plugin.ini\nrhythm samples in " + folder +
                "\n",
            result.out);
}

// What cannot be printed is an error: standard output on a full disk, or closed.
TEST(Output, AFullOrClosedStandardOutputEndsInStatus1WithAMessage) {
  ScratchFolder folder;
  const std::string song = writeSong(folder, "tone.s98", toneSong("Tone", 10, false));
  const std::vector<std::vector<std::string>> commands = {
      {"--version"}, {"info", song}, {"info", "--json", song}};
  // A null pointer stands for a closed standard output, shown as ">&-" in the failure text.
  std::vector<const char*> outputs = {nullptr};
  // Every write to /dev/full fails with "no space left on device". Where the device does not
  // exist, the closed output is still tested.
  if (std::filesystem::exists("/dev/full")) outputs.push_back("/dev/full");
  for (const auto& args : commands) {
    for (const char* output : outputs) {
      const OmbrixResult result = runOmbrixWithOutput(args, output);
      const std::string what = ::testing::PrintToString(args) + (output ? " > /dev/full" : " >&-");
      EXPECT_EQ(1, result.status) << what;
      EXPECT_EQ(0u, result.err.find("ombrix: cannot write to standard output")) << what << ": "
                                                                                 << result.err;
    }
  }
}

// Names in no encoding, or cut-off, overlong and surrogate UTF-8: "file" holds U+FFFD for each
// byte that is not part of a well-formed character, "file_raw" the bytes escaped; a valid name
// has no "file_raw".
TEST(Info, JsonIsValidUtf8WhateverBytesANameHolds) {
  ScratchFolder folder;
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct NameCase {
    std::string name, shown, raw;
  };
  // raw is doubly escaped: the C++ text "\\\\xe9" is \\xe9 in the JSON, which a JSON reader turns
  // into \xe9. ED A0 80 would encode a surrogate, so each of its three bytes gets its own U+FFFD.
  // In the last case the three bytes form a valid character and only the backslash is escaped.
  const std::vector<NameCase> cases = {
      {"caf\xE9.s98", "caf" + kReplacement + ".s98", "caf\\\\xe9.s98"},
      {"cut\xE3\x81.s98", "cut" + kReplacement + kReplacement + ".s98", "cut\\\\xe3\\\\x81.s98"},
      {"long\xC0\xAF.s98", "long" + kReplacement + kReplacement + ".s98", "long\\\\xc0\\\\xaf.s98"},
      {"half\xED\xA0\x80.s98", "half" + kReplacement + kReplacement + kReplacement + ".s98",
       "half\\\\xed\\\\xa0\\\\x80.s98"},
      {"ok\xE3\x81\x82\\.s98", "ok\xE3\x81\x82\\\\.s98", ""},
  };
  for (const NameCase& c : cases) {
    const std::string song = writeSong(folder, c.name, toneSong("Tone", 10, false));
    const OmbrixResult result = runOmbrix({"info", "--json", song});
    ASSERT_EQ(0, result.status) << result.err;
    const std::string folderText = folder.path().string() + "/";
    std::string expected = "{\"file\": \"" + folderText + c.shown + "\", ";
    // When raw is empty, the title has to follow the name directly, so a "file_raw" printed for a
    // valid name makes the match below fail.
    if (!c.raw.empty()) expected += "\"file_raw\": \"" + folderText + c.raw + "\", ";
    EXPECT_EQ(0u, result.out.find(expected + "\"title\": \"Tone\"")) << result.out;
  }
}

TEST(CommandLine, AModuleThatCannotBeLoadedIsNamed) {
  OmbrixResult result = runOmbrix({"--module", "/no/such/in_ombrix.so", "--version"});
  EXPECT_EQ(1, result.status);
  // Only the start is fixed; the reason after the last colon is left open.
  EXPECT_EQ(0u, result.err.find("ombrix: cannot load the module /no/such/in_ombrix.so: "))
      << result.err;
}

TEST(CommandLine, MistakesAreUsageErrors) {
  // No x.s98 is created here, so status 2 instead of 1 also shows that the arguments are judged
  // before a file is opened. 0.00001 s would be 0.441 of a frame.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"dance", "x.s98"},
      {"render"},
      {"render", "x.s98", "--seconds", "-1"},
      {"render", "x.s98", "--seconds", "1.2345678"},
      {"render", "x.s98", "--seconds", "0"},
      {"render", "x.s98", "--seconds", "0.00001"},  // less than one frame
      {"render", "x.s98", "--start", "soon"},
      {"info", "x.s98", "--seconds", "3"},
      {"render", "x.s98", "--json"},
      {"info", "x.s98", "--bogus"},
  };
  for (const auto& args : cases) {
    OmbrixResult result = runOmbrix(args);
    EXPECT_EQ(2, result.status) << ::testing::PrintToString(args);
    EXPECT_EQ(0u, result.err.find("ombrix: ")) << result.err;
  }
}

TEST(Play, RunsOnTheNullDriverWithKeysFromStdin) {
  ScratchFolder folder;
  // 3000 ticks are 30 s. The second song loops, so its length is 30 + 30 + 8 = 68 s, shown as
  // 1:08.000 below.
  std::string first = writeSong(folder, "first.s98", toneSong("First", 3000, false));
  std::string second = writeSong(folder, "second.s98", toneSong("Second", 3000, true));
  std::string bad = folder.file("missing.s98");
  // space pauses, space resumes, right seeks on, n moves to the next file, q quits.
  OmbrixResult result = runOmbrix({"play", "--driver", "null", first, bad, second}, "  \x1b[Cnq");
  EXPECT_EQ(1, result.status) << result.err;  // the missing file
  EXPECT_NE(std::string::npos, result.err.find("First  0:00.000 / 0:30.000\n")) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("[paused]")) << result.err;
  EXPECT_NE(std::string::npos, result.err.find(bad + ": cannot open")) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("Second  0:00.000 / 1:08.000\n")) << result.err;
}

TEST(Play, WithoutASoundDeviceSaysSoInOneLine) {
  ScratchFolder folder;
  std::string song = writeSong(folder, "song.s98", toneSong("Tone", 10, false));
  OmbrixResult byOption = runOmbrix({"play", "--driver", "no-such-driver", song});
  OmbrixResult byEnvironment = runOmbrix({"play", song}, "", {"AO_DRIVER=no-such-driver"});
  for (const OmbrixResult& result : {byOption, byEnvironment}) {
    EXPECT_EQ(1, result.status);
    // Comparing all of standard error proves that there is just this one line, and that the option
    // and the environment variable lead to the same message.
    EXPECT_EQ("ombrix: cannot play: no libao driver named 'no-such-driver'\n", result.err);
  }
}

}  // namespace
