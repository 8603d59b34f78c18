// The rhythm kit's sample files: the RIFF WAVE reader's acceptance rules and hostile sizes, and
// loading the six files from a folder all or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chip/rhythm_files.h"
#include "wav_builder.h"

using namespace chip;

namespace {

// The parse runs in the initialiser list and the destructor frees only what an accepted parse
// filled, so a test may read the sample while its Parsed lives. Keep it uncopied: a copy would
// hold the same data pointer and free it a second time.
struct Parsed {
  dsp::MonoSamples sample{};  // declared first: filled by the parse that initialises `accepted`
  bool accepted;
  explicit Parsed(const std::vector<uint8_t>& bytes) : accepted(dsp::parseMonoWav(bytes.data(), bytes.size(), ym2608::kRhythmDataLimitBytes, &sample)) {}
  ~Parsed() {
    if (accepted) dsp::monoSamplesFree(&sample);
  }
};

// The accepted layout the tests start from. Its values take six bytes, a number the prefix test
// below relies on, and include a negative one and the 16-bit maximum so that a wrong sign or byte
// order shows.
WavLayout threeSamples() {
  WavLayout layout;
  layout.samples = {1000, -2000, 32767};
  return layout;
}

// Each case makes one kind of change to the accepted layout, so a wrong verdict points at a single
// rule.
TEST(RhythmWav, AcceptanceRules) {
  struct Case {
    const char* what;
    std::function<void(WavLayout*)> change;
    bool accepted;
    uint32_t length;
  } cases[] = {
      {"mono PCM", [](WavLayout*) {}, true, 3},
      {"any rate", [](WavLayout* s) { s->rate = 7; }, true, 3},
      {"bits-per-sample not consulted", [](WavLayout* s) { s->bitsPerSample = 8; }, true, 3},
      {"chunks before data skipped, odd sizes padded",
       [](WavLayout* s) { s->chunksBeforeData = {{"junk", {1, 2, 3}}, {"LIST", {'I', 'N', 'F', 'O'}}}; }, true, 3},
      {"odd last byte ignored", [](WavLayout* s) { s->extraDataBytes = 1; }, true, 3},
      {"empty data chunk", [](WavLayout* s) { s->samples.clear(); }, true, 0},
      {"stereo refused", [](WavLayout* s) { s->channels = 2; }, false, 0},
      {"no channel refused", [](WavLayout* s) { s->channels = 0; }, false, 0},
      {"float format refused", [](WavLayout* s) { s->formatTag = 3; }, false, 0},
      {"extensible format refused", [](WavLayout* s) { s->formatTag = 0xFFFE; }, false, 0},
      {"format chunk not first refused", [](WavLayout* s) { s->formatFirst = false; }, false, 0},
      {"no data chunk refused", [](WavLayout* s) { s->withData = false; }, false, 0},
      {"no data chunk after other chunks refused",
       [](WavLayout* s) { s->withData = false, s->chunksBeforeData = {{"LIST", std::vector<uint8_t>(9)}}; }, false, 0},
  };
  for (const Case& c : cases) {
    WavLayout layout = threeSamples();
    c.change(&layout);
    Parsed parsed(buildWav(layout));
    EXPECT_EQ(parsed.accepted, c.accepted) << c.what;
    // A refused parse has no values to compare, and a wrongly accepted one has already been
    // reported.
    if (!parsed.accepted || !c.accepted) continue;
    EXPECT_EQ(parsed.sample.length, c.length) << c.what;
    // Compared with the changed layout, so the "any rate" case expects 7 back, not a default.
    EXPECT_EQ(parsed.sample.rate, layout.rate) << c.what;
    for (uint32_t i = 0; i < parsed.sample.length; ++i) EXPECT_EQ(parsed.sample.data[i], layout.samples[i]) << c.what;
  }
}

// Brackets the limit in bytes: 1048575 samples are 2097150 bytes and one extra byte makes 2097151,
// both accepted, while 1048576 samples make 2097152 and are refused.
TEST(RhythmWav, DataChunkLimit) {
  struct Case {
    uint32_t samples, extraBytes;
    bool accepted;
  } cases[] = {{1048575, 0, true}, {1048575, 1, true}, {1048576, 0, false}};
  for (const Case& c : cases) {
    WavLayout layout;
    layout.samples.assign(c.samples, -1);
    layout.extraDataBytes = c.extraBytes;
    Parsed parsed(buildWav(layout));
    EXPECT_EQ(parsed.accepted, c.accepted) << c.samples << " samples + " << c.extraBytes;
    if (parsed.accepted) {
      // The odd byte of the second case adds no sample, so both accepted cases have the same
      // length.
      EXPECT_EQ(parsed.sample.length, 1048575u);
    }
  }
}

TEST(RhythmWav, HostileSizesNeverReadOutsideTheBytes) {
  struct Case {
    const char* what;
    const char* chunk;
    // The value written over the named chunk's size field. The two large "junk" sizes aim at
    // 32-bit sums: 0xFFFFFFFF plus its pad byte is 0, and 0xFFFFFFF8 plus the 8-byte chunk header
    // is 0 too, which would lead a wrapping reader back to the same chunk.
    uint32_t size;
    bool accepted;
    uint32_t length;
  } cases[] = {
      {"data size beyond the limit", "data", 0xFFFFFFFF, false, 0},
      {"data cut short by the end of the file", "data", 1000, true, 3},
      {"format size beyond the file", "fmt ", 0xFFFFFFF0, false, 0},
      {"format chunk too short for its fields", "fmt ", 7, false, 0},
      {"skipped chunk size wraps the offset", "junk", 0xFFFFFFFF, false, 0},
      {"skipped chunk size just past the end", "junk", 0xFFFFFFF8, false, 0},
  };
  for (const Case& c : cases) {
    WavLayout layout = threeSamples();
    // Gives the "junk" cases a chunk to patch, standing between the format and the data.
    layout.chunksBeforeData = {{"junk", {9, 9}}};
    std::vector<uint8_t> bytes = buildWav(layout);
    // Only the size field changes, not the bytes that follow. With 1000 declared and six bytes
    // present, the sample has to come out as the three values that are there.
    setChunkSize(&bytes, c.chunk, c.size);
    // A copy of exactly the file's size, so that a read past it is caught by the sanitizers.
    std::vector<uint8_t> exact(bytes);
    Parsed parsed(exact);
    EXPECT_EQ(parsed.accepted, c.accepted) << c.what;
    if (parsed.accepted) {
      EXPECT_EQ(parsed.sample.length, c.length) << c.what;
    }
  }
  // Every prefix of a good file: refused until the data chunk's header is in, then a sample of
  // the complete values present.
  std::vector<uint8_t> whole = buildWav(threeSamples());
  for (size_t size = 0; size < whole.size(); ++size) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + size);
    Parsed parsed(prefix);
    // The last six bytes are the three samples, so whole.size() - 6 is where the data begins. A
    // prefix ending there is accepted with length 0, and one with five data bytes gives 5 / 2 = 2
    // values.
    if (size < whole.size() - 6) {
      EXPECT_FALSE(parsed.accepted) << size;
    } else {
      ASSERT_TRUE(parsed.accepted) << size;
      EXPECT_EQ(parsed.sample.length, (size - (whole.size() - 6)) / 2) << size;
    }
  }
  // A null pointer comes with a size of 100, so the size alone cannot be what refuses it.
  dsp::MonoSamples none{};
  EXPECT_FALSE(dsp::parseMonoWav(nullptr, 100, ym2608::kRhythmDataLimitBytes, &none));
  // A well-formed RIFF header of another form type: the reader has to check for WAVE as well as
  // RIFF.
  const uint8_t notWave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
  EXPECT_FALSE(dsp::parseMonoWav(notWave, sizeof notWave, ym2608::kRhythmDataLimitBytes, &none));
}

// Checks pointers, lengths and the loaded flag, so it proves something only for a kit that was
// zeroed before the load.
bool kitIsEmpty(const ym2608::RhythmKit& kit) {
  for (const dsp::MonoSamples& sample : kit.samples)
    if (sample.data || sample.length) return false;
  return !kit.loaded;
}

TEST(RhythmKitLoad, AllSixFilesLoadInInstrumentOrder) {
  KitFolder folder;
  ASSERT_TRUE(folder.addKit(kKitNames));
  ym2608::RhythmKit kit{};
  ASSERT_TRUE(rhythmKitLoad(&kit, folder.path.c_str()));
  EXPECT_TRUE(kit.loaded);
  // The files differ in length and value, so two swapped instruments would show: index 2 has 12
  // values starting with 300.
  for (int i = 0; i < ym2608::kRhythmInstruments; ++i) {
    EXPECT_EQ(kit.samples[i].length, uint32_t(10 + i));
    EXPECT_EQ(kit.samples[i].data[0], 100 * (i + 1));
  }
  ym2608::rhythmKitFree(&kit);
  EXPECT_TRUE(kitIsEmpty(kit));
}

TEST(RhythmKitLoad, AllOrNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool loaded;
  } cases[] = {
      {"five of six", {kKitNames.begin(), kKitNames.end() - 1}, false},
      {"2608_RYM.WAV stands in for the rim shot",
       {"2608_BD.WAV", "2608_SD.WAV", "2608_TOP.WAV", "2608_HH.WAV", "2608_TOM.WAV", "2608_RYM.WAV"}, true},
      {"the bass drum missing", {kKitNames.begin() + 1, kKitNames.end()}, false},
  };
  for (const Case& c : cases) {
    KitFolder folder;
    ASSERT_TRUE(folder.addKit(c.names));
    ym2608::RhythmKit kit{};
    EXPECT_EQ(rhythmKitLoad(&kit, folder.path.c_str()), c.loaded) << c.what;
    // A failed load must leave nothing behind, even when some of the files were good.
    if (!c.loaded) {
      EXPECT_TRUE(kitIsEmpty(kit)) << c.what;
    }
    ym2608::rhythmKitFree(&kit);
  }
}

TEST(RhythmKitLoad, ARefusedFileDropsTheWholeKit) {
  // Puts the stereo file in each instrument's place in turn, with the five others good, so samples
  // loaded before the refusal must be dropped too.
  for (int refused = 0; refused < ym2608::kRhythmInstruments; ++refused) {
    KitFolder folder;
    std::vector<std::string> others = kKitNames;
    others.erase(others.begin() + refused);
    ASSERT_TRUE(folder.addKit(others));
    WavLayout stereo;
    stereo.channels = 2;
    stereo.samples = {1, 2};
    ASSERT_TRUE(folder.add(kKitNames[refused], stereo));
    // Index 5 is the rim shot. AllOrNothing accepts this same substitute name when the rim shot is
    // absent; here it is present but refused.
    if (refused == 5) {
      ASSERT_TRUE(folder.addKit({"2608_RYM.WAV"}));  // no fallback for a rim shot that opens
    }
    ym2608::RhythmKit kit{};
    EXPECT_FALSE(rhythmKitLoad(&kit, folder.path.c_str())) << kKitNames[refused];
    EXPECT_TRUE(kitIsEmpty(kit)) << kKitNames[refused];
  }
}

// A FIFO or a folder in a sample's place is a sample that cannot be read: the kit is dropped at
// once, without waiting for a writer.
TEST(RhythmKitLoad, AFifoOrAFolderInPlaceOfASampleDropsTheKit) {
  for (bool fifo : {true, false}) {
    KitFolder folder;
    ASSERT_TRUE(folder.addKit({kKitNames.begin() + 1, kKitNames.end()}));
    const std::string bassDrum = folder.path + kKitNames[0];
    // Nothing ever opens the FIFO for writing, so a load that waited would hang the test instead
    // of failing it. A folder can be opened for reading on POSIX systems and fails only when read,
    // so a successful open is not enough.
    ASSERT_EQ(fifo ? mkfifo(bassDrum.c_str(), 0600) : mkdir(bassDrum.c_str(), 0700), 0);
    ym2608::RhythmKit kit{};
    EXPECT_FALSE(rhythmKitLoad(&kit, folder.path.c_str())) << (fifo ? "FIFO" : "folder");
    EXPECT_TRUE(kitIsEmpty(kit));
  }
}

TEST(RhythmKitLoad, TheFolderIsAPrefixGluedToTheNames) {
  KitFolder folder;
  ASSERT_TRUE(folder.addKit(kKitNames));
  ym2608::RhythmKit kit{};
  // Drops the trailing separator: the names are then glued to the folder's own name and point
  // beside it, where no kit is.
  std::string withoutSeparator = folder.path.substr(0, folder.path.size() - 1);
  EXPECT_FALSE(rhythmKitLoad(&kit, withoutSeparator.c_str()));
  EXPECT_TRUE(kitIsEmpty(kit));
  // An empty folder opens the bare names in the current folder.
  char previous[4096];
  // The current folder belongs to the whole process, so it is saved here and restored before the
  // load's result is checked; a failed load cannot leave later tests in the wrong place.
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.path.c_str()), 0);
  bool loaded = rhythmKitLoad(&kit, "");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(loaded);
  // Empties the kit before it is used again for the two failing loads below.
  ym2608::rhythmKitFree(&kit);
  // An empty current folder: nothing found.
  KitFolder empty;
  EXPECT_FALSE(rhythmKitLoad(&kit, empty.path.c_str()));
  // Longer than the 4096 bytes Linux allows for a path: the load must simply fail.
  EXPECT_FALSE(rhythmKitLoad(&kit, std::string(5000, 'x').c_str()));
}

}  // namespace
