// S98 versions 1 to 3: refused while the setting is off; read with every bound checked while it
// is on, in every outer form; ticks of any length in exact integers; titles from the tag block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorded_songs.h"
#include "recording_chip.h"
#include "song/sequencer.h"
#include "song/song.h"
#include "song/song_info.h"
#include "song_folder.h"
#include "support/s98_later.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
using Events = std::vector<ChipEvent>;

// A short song: writes, waits of several lengths, a loop point and an end byte.
Bytes version0Song() {
  return S98Writer()
      .title("Plain title")
      .write(0x28, 0xF0)
      .write(0x110, 0x22)
      .wait(1)
      .markLoop()
      .write(0x28, 0x00)
      .wait(3)
      .write(0x08, 0x0C)
      .wait(130)
      .end()
      .image();
}

LaterLayout layoutOf(uint32_t version) {
  LaterLayout layout;
  layout.version = version;
  return layout;
}

class LaterVersions : public testing::Test {
 protected:
  RecordingChip recordingChip;  // handed to every song the test loads
  RecordedSongs songs{recordingChip};

  void SetUp() override { songs.settings.laterVersions = true; }
  Song* load(const Bytes& image, S98Form form = S98Form::plain) { return songs.load(image, form); }
  // The chip's log of a whole play: start, `blocks` blocks of 1,000 frames, a seek back to
  // `seekMs` and one block more.
  Events playLog(const Bytes& image, int blocks = 20, int32_t seekMs = 35) {
    recordingChip.clear();
    Song* song = load(image);
    if (song == nullptr) return {};
    std::vector<int16_t> block(2000);
    song->player.start(song);
    for (int i = 0; i < blocks; ++i) song->player.render(song, block.data(), 1000);
    song->player.seek(song, seekMs);
    song->player.render(song, block.data(), 1000);
    Events log = recordingChip.events;
    log.push_back(mixEvent(song->player.position(song)));  // the time reached, in the log too
    return log;
  }
};

TEST_F(LaterVersions, AreRefusedWhileTheSettingIsOff) {
  for (uint32_t version : {1u, 2u, 3u}) {
    TempFile file = writeS98(rewriteAsLater(version0Song(), layoutOf(version)));
    EXPECT_EQ(loadSong(file.path().c_str(), kDefaultSongSettings), nullptr) << "version " << version;
    char title[64] = "kept";
    int32_t length = -7;
    EXPECT_EQ(getSongInfo(file.path().c_str(), title, sizeof title, &length, kDefaultSongSettings), 0);
    EXPECT_STREQ(title, "kept");
    EXPECT_EQ(length, -7);
  }
}

struct FormCase {
  uint32_t version;
  S98Form form;
};

class LaterVersionForms : public LaterVersions, public testing::WithParamInterface<FormCase> {};

TEST_P(LaterVersionForms, LoadInEveryOuterForm) {
  const FormCase& c = GetParam();
  const Bytes image = rewriteAsLater(version0Song(), layoutOf(c.version));
  Song* song = load(image, c.form);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->layout.version, c.version);
  EXPECT_EQ(song->layout.deviceCount, 1u);
  EXPECT_EQ(song->layout.devices[0].type, kOpnaType);
  EXPECT_EQ(song->layout.devices[0].clock, kPc98OpnaClock);
  ASSERT_GE(song->imageLength, image.size());
  EXPECT_EQ(Bytes(song->songImage, song->songImage + image.size()), image);
  EXPECT_EQ(measureSongLength(song), 1340);
}

INSTANTIATE_TEST_SUITE_P(All, LaterVersionForms,
                         testing::Values(FormCase{1, S98Form::plain}, FormCase{1, S98Form::gzip},
                                         FormCase{1, S98Form::tarGzip}, FormCase{2, S98Form::plain},
                                         FormCase{2, S98Form::gzip}, FormCase{2, S98Form::tarGzip},
                                         FormCase{3, S98Form::plain}, FormCase{3, S98Form::gzip},
                                         FormCase{3, S98Form::tarGzip}));

TEST_F(LaterVersions, ReplayExactlyAsTheVersion0Song) {
  const Events original = playLog(version0Song());
  ASSERT_FALSE(original.empty());
  LaterLayout tagged = layoutOf(3);
  tagged.hasTags = true;
  tagged.tags = "title=Song\nartist=Someone\n";
  LaterLayout halfTicks = layoutOf(3);
  halfTicks.tickNumerator = 5;
  halfTicks.waitFactor = 2;
  LaterLayout defaultTick = layoutOf(1);
  defaultTick.tickNumerator = 0;
  defaultTick.tickDenominator = 0;
  LaterLayout noDevices = layoutOf(3);
  noDevices.devices.clear();
  LaterLayout hundredthTicks = layoutOf(2);
  hundredthTicks.tickNumerator = 1;
  hundredthTicks.tickDenominator = 1000;
  hundredthTicks.waitFactor = 10;
  const struct {
    const char* name;
    LaterLayout layout;
  } cases[] = {{"v1", layoutOf(1)},           {"v2", layoutOf(2)},
               {"v3 tagged", tagged},         {"v3 5/1000 doubled", halfTicks},
               {"v1 0/0", defaultTick},       {"v3 no devices", noDevices},
               {"v2 1/1000 ten times", hundredthTicks}};
  for (const auto& c : cases) {
    EXPECT_EQ(playLog(rewriteAsLater(version0Song(), c.layout)), original) << c.name;
  }
}

// Ticks that are not whole frames or milliseconds: the positions follow the exact product of
// tick count and tick length, however the ticks are split into waits.
TEST_F(LaterVersions, OddTicksNeverDrift) {
  const struct {
    uint32_t numerator, denominator, ticks, waitTicks;
    int64_t frames;
    int32_t ms;
  } cases[] = {
      {1, 48000, 48000, 1, 44100, 1000},        // one output frame and a bit, tick by tick
      {1, 48000, 48000 * 60, 7, 44100 * 60, 60000},
      {1, 44100, 44100, 1, 44100, 1000},        // exactly one frame a tick
      {1, 3, 9, 1, 132300, 3000},               // a third of a second
      {7, 1, 3, 1, 7 * 3 * 44100, 21000},       // seven seconds a tick
      {1, 1000, 1001, 13, 44144, 1001},         // 44.1 frames a tick
  };
  for (const auto& c : cases) {
    S98Writer writer;
    for (uint32_t done = 0; done < c.ticks; done += c.waitTicks) {
      writer.write(0x28, uint8_t(done & 0x7F)).wait(c.waitTicks < c.ticks - done ? c.waitTicks : c.ticks - done);
    }
    LaterLayout layout = layoutOf(3);
    layout.tickNumerator = c.numerator;
    layout.tickDenominator = c.denominator;
    recordingChip.clear();
    Song* song = load(rewriteAsLater(writer.end().image(), layout));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(measureSongLength(song), c.ms) << c.numerator << "/" << c.denominator;
    song->player.start(song);
    std::vector<int16_t> block(2 * 4410);
    int64_t rendered = 0;
    while (song->framesOwed != -1 && rendered < c.frames + 10 * 4410) {
      song->player.render(song, block.data(), 4410);
      rendered += 4410;
    }
    int64_t mixed = 0;
    for (const ChipEvent& mix : recordingChip.mixes()) mixed += mix.frames;
    EXPECT_EQ(mixed, c.frames) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(song->player.position(song), c.ms) << c.numerator << "/" << c.denominator;
    // A seek back lands on the first tick boundary at or after its target.
    song->player.seek(song, c.ms - 1);
    EXPECT_GE(song->player.position(song), c.ms - 1) << c.numerator << "/" << c.denominator;
    EXPECT_LE(song->player.position(song), c.ms) << c.numerator << "/" << c.denominator;
  }
}

// Ticks of 100 s and a wait of 2^32 ticks: no overflow; the wait is bounded so that its frames
// fit 32 bits.
TEST_F(LaterVersions, LongTicksAndHugeWaitsStayBounded) {
  LaterLayout layout = layoutOf(3);
  layout.tickNumerator = 100;
  layout.tickDenominator = 1;
  Bytes image = rewriteAsLater(S98Writer().wait(1).end().image(), layout);
  image.pop_back();
  image.insert(image.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFD});
  Song* song = load(image);
  ASSERT_NE(song, nullptr);
  const int32_t longest = int32_t(song->tickClock.maxWaitTicks);
  EXPECT_EQ(longest, INT32_MAX / (100 * 44100));
  EXPECT_EQ(measureSongLength(song), (1 + longest) * 100000);
  song->player.start(song);
  std::vector<int16_t> block(2 * 1000);
  song->player.render(song, block.data(), 1000);
  EXPECT_EQ(song->player.position(song), 100000);
  song->player.seek(song, 100001);
  EXPECT_EQ(song->player.position(song), (1 + longest) * 100000);
  song->player.seek(song, 0);
  song->player.render(song, block.data(), 1000);
  song->player.seek(song, 100000);
  song->player.render(song, block.data(), 1000);
  EXPECT_EQ(song->framesOwed, longest * 100 * 44100 - 1000);
}

// With a tick of a few nanoseconds the longest wait is held to the signed 32-bit count a command
// carries (about 5 s here), and a wait that would pass it plays as that (a fuzzer finding: the
// count read as negative and song time ran to its end at once).
TEST_F(LaterVersions, TinyTicksKeepTheLongestWaitA32BitCount) {
  LaterLayout layout = layoutOf(3);
  layout.tickNumerator = 10;
  layout.tickDenominator = 0xFFFFFC18u;
  Bytes image = rewriteAsLater(S98Writer().wait(1).end().image(), layout);
  image.pop_back();
  image.insert(image.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFD});
  Song* song = load(image);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->tickClock.maxWaitTicks, uint32_t(INT32_MAX));
  const int32_t longestMs = msAtTick(song->tickClock, uint64_t(INT32_MAX) + 1);
  EXPECT_EQ(measureSongLength(song), longestMs);
  song->player.start(song);
  std::vector<int16_t> block(2 * 1323);
  song->player.render(song, block.data(), 1323);
  EXPECT_GT(song->framesOwed, 0);
  EXPECT_EQ(song->player.position(song), longestMs);
}

// Every command byte a later file cannot hold, and writes to a device it does not list, end the
// stream as a damaged one does: nothing after them is written or waited for.
TEST_F(LaterVersions, BytesThatAreNoCommandEndTheStream) {
  for (uint8_t bad : {uint8_t(0x80), uint8_t(0x9F), uint8_t(0xFC), uint8_t(0x02), uint8_t(0x7F)}) {
    Bytes image = rewriteAsLater(S98Writer().write(0x28, 0xF0).wait(1).end().image(), layoutOf(3));
    image.pop_back();  // the end byte
    image.insert(image.end(), {bad, 0x28, 0x00, 0xFF, 0xFD});
    Song* song = load(image);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(measureSongLength(song), 10) << int(bad);
    recordingChip.clear();
    song->player.start(song);
    std::vector<int16_t> block(2 * 2000);
    song->player.render(song, block.data(), 2000);
    EXPECT_EQ(recordingChip.writes(), (Events{writeEvent(0x29, 0x9F), writeEvent(0x28, 0xF0)})) << int(bad);
    EXPECT_EQ(song->framesOwed, -1) << int(bad);
  }
}

// Damaged headers are refused like any damaged file.
TEST_F(LaterVersions, HeadersBreakingABoundAreRefused) {
  const Bytes good = rewriteAsLater(version0Song(), layoutOf(3));
  auto with = [&](size_t at, uint32_t value, Bytes image = {}) {
    if (image.empty()) image = good;
    putLe32(image, at, value);
    return image;
  };
  const uint32_t size = uint32_t(good.size());
  LaterLayout many = layoutOf(3);
  many.devices.assign(65, {kOpnaType, kPc98OpnaClock, 0});
  LaterLayout sixtyFour = layoutOf(3);
  sixtyFour.devices.assign(64, {kOpnaType, kPc98OpnaClock, 0});
  Bytes cutEntries = good;
  cutEntries.resize(0x28);
  Bytes version2WithoutEnd = rewriteAsLater(version0Song(), layoutOf(2));
  version2WithoutEnd.resize(0x20 + 16 + 8);
  Bytes version4 = good;
  version4[3] = '4';
  const struct {
    const char* name;
    Bytes image;
    bool loads;
  } cases[] = {
      {"good", good, true},
      {"title offset at the end", with(16, size), false},
      {"data offset at the end", with(20, size), false},
      {"data offset far out", with(20, 0xFFFFFFF0u), false},
      {"loop offset at the end", with(24, size), false},
      {"65 devices", rewriteAsLater(version0Song(), many), false},
      {"64 devices", rewriteAsLater(version0Song(), sixtyFour), true},
      {"count beyond the image", with(0x1C, 10), false},
      {"entries cut off", cutEntries, false},
      {"v2 list runs off the image", version2WithoutEnd, false},
      {"version 4", version4, false},
      // 48,695 s: 2,147,449,500 frames, the longest whole-second tick a wait can span.
      {"tick of 48695 s", with(8, 1, with(4, 48695)), true},
      {"tick of 48696 s", with(8, 1, with(4, 48696)), false},
      {"tick of 973078.538 s", with(8, 1000, with(4, 0x3A00000Au)), false},
  };
  for (const auto& c : cases) {
    Song* song = load(c.image);
    EXPECT_EQ(song != nullptr, c.loads) << c.name;
  }
}

TEST_F(LaterVersions, DeviceListsAreRead) {
  LaterLayout two = layoutOf(3);
  two.devices = {{2, 3993600, 0xC0}, {5, 4000000, 0}, {0, 0, 0}};
  Song* song = load(rewriteAsLater(version0Song(), two));
  ASSERT_NE(song, nullptr);
  ASSERT_EQ(song->layout.deviceCount, 3u);
  EXPECT_EQ(song->layout.devices[0].type, 2u);
  EXPECT_EQ(song->layout.devices[0].clock, 3993600u);
  EXPECT_EQ(song->layout.devices[0].panning, 0xC0u);
  EXPECT_EQ(song->layout.devices[1].type, 5u);
  EXPECT_EQ(song->layout.devices[2].type, 0u);
  LaterLayout listed = two;
  listed.version = 2;  // the list ends at the entry of type 0
  song = load(rewriteAsLater(version0Song(), listed));
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->layout.deviceCount, 2u);
}

// Titles of version 3 files from their tags, converted to the ANSI code page (Shift-JIS in the
// native build).
struct TagCase {
  const char* name;
  std::string tags;  // nullptr-like: "-" for no tag block (the writer's title stays)
  bool utf8;
  std::string expected;
};

class TagTitles : public LaterVersions, public testing::WithParamInterface<TagCase> {};

TEST_P(TagTitles, Title) {
  const TagCase& c = GetParam();
  LaterLayout layout = layoutOf(3);
  layout.hasTags = c.tags != "-";
  layout.tags = c.tags;
  layout.utf8Tags = c.utf8;
  SongFolder folder;
  const std::string path = folder.put("dir/tagged.s98", rewriteAsLater(version0Song(), layout));
  char title[256] = "before";
  int32_t length = 0;
  ASSERT_EQ(getSongInfo(path.c_str(), title, sizeof title, &length, songs.settings), 1);
  EXPECT_EQ(std::string(title), c.expected);
  EXPECT_EQ(length, 1340);
}

INSTANTIATE_TEST_SUITE_P(
    All, TagTitles,
    testing::Values(
        TagCase{"artistAndTitle", "title=Song\nartist=Someone\ngame=Game\n", false, "Someone - Song"},
        TagCase{"titleOnly", "game=Game\ntitle=Song\n", false, "Song"},
        TagCase{"gameOnly", "game=Game\nyear=1990\n", false, "Game"},
        TagCase{"artistOnly", "artist=Someone\n", false, "before [ tagged.s98]"},
        TagCase{"none", "", false, "before [ tagged.s98]"},
        TagCase{"emptyValuesCountAsAbsent", "title=\nartist=A\ngame=G\n", false, "G"},
        TagCase{"namesIgnoreCase", "TITLE=Song\nArtist=Me\n", false, "Me - Song"},
        TagCase{"crLfLines", "title=Song\r\nartist=Me\r\n", false, "Me - Song"},
        TagCase{"shiftJisAsItStands", "title=\x8B\xC8\n", false, "\x8B\xC8"},
        TagCase{"utf8Converted", "title=\xE6\x9B\xB2 A\nartist=\xE3\x81\x82\n", true,
                "\x82\xA0 - \x8B\xC8 A"},
        TagCase{"utf8Unshowable", "title=caf\xC3\xA9 \xF0\x9F\x98\x80!\n", true, "caf? ?!"},
        TagCase{"utf8Damaged", "title=a\xFF" "b\n", true, "a?b"},
        TagCase{"noTagMarkIsAPlainTitle", "-", false, "Plain title"}),
    [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST_F(LaterVersions, TagBlockWithoutItsZeroEndsAtTheImageEnd) {
  LaterLayout layout = layoutOf(3);
  Bytes image = rewriteAsLater(S98Writer().wait(1).end().image(), layout);
  const uint32_t tagAt = uint32_t(image.size());
  const std::string block = "[S98]title=Last words";
  image.insert(image.end(), block.begin(), block.end());
  putLe32(image, 16, tagAt);
  TempFile file = writeS98(image);
  char title[256] = "";
  int32_t length = 0;
  ASSERT_EQ(getSongInfo(file.path().c_str(), title, sizeof title, &length, songs.settings), 1);
  EXPECT_STREQ(title, "Last words");
}

TEST_F(LaterVersions, TaggedTitleIsCutOnWholeCharacters) {
  LaterLayout layout = layoutOf(3);
  layout.hasTags = true;
  layout.utf8Tags = true;
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\xE6\x9B\xB2";  // 200 double-byte characters in Shift-JIS
  layout.tags = "title=" + name + "\n";
  TempFile file = writeS98(rewriteAsLater(version0Song(), layout));
  char title[300];
  std::memset(title, 0x7E, sizeof title);
  title[0] = '\0';
  int32_t length = 0;
  ASSERT_EQ(getSongInfo(file.path().c_str(), title, 256, &length, songs.settings), 1);
  EXPECT_EQ(std::strlen(title), 254u);
  EXPECT_EQ(title[256], 0x7E);
  EXPECT_EQ(std::string(title, 2), "\x8B\xC8");
}

}  // namespace
