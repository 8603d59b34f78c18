// getSongInfo and measureSongLength: titles stored or made from the path, cut to the buffer
// at a character boundary, and the length of the stream up to its first end byte.
#include "song/song_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "song_folder.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
// One wait and an end byte with no title stored, so getSongInfo has to make the title from the
// path.
const Bytes kUntitled = S98Writer().wait(1).end().image();

// Calls getSongInfo on a buffer that already holds `before` and gives back the text up to the
// first zero byte. `before` with its zero, and `capacity`, must both fit the 600 bytes of the
// array.
std::string titleOf(const std::string& path, const std::string& before = "",
                    int32_t capacity = 256) {
  char title[600];
  // The fill marks every byte, so a write at or beyond `capacity` shows up in the loop below as a
  // changed 0x7E.
  std::memset(title, 0x7E, sizeof title);
  std::memcpy(title, before.c_str(), before.size() + 1);
  int32_t length = -1;
  EXPECT_EQ(getSongInfo(path.c_str(), title, capacity, &length, kDefaultSongSettings), 1);
  for (size_t i = size_t(capacity); i < sizeof title; ++i) {
    EXPECT_EQ(title[i], 0x7E) << "written past the capacity at " << i;
    // One report is enough: without the break, a long overrun would log a failure for each byte.
    if (title[i] != 0x7E) break;
  }
  return title;
}

struct PathCase {
  const char* name;
  std::string relativePath;
  std::string expected;
  // googletest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

class TitleFromPath : public testing::TestWithParam<PathCase> {};

TEST_P(TitleFromPath, IsTheNameAfterTheLastSeparator) {
  SongFolder folder;
  const std::string path = folder.put(GetParam().relativePath, kUntitled);
  EXPECT_EQ(titleOf(path), GetParam().expected);
}

// Backslash, slash and colon all separate. The last row pairs a lead byte with a colon, which is
// no valid trail byte, so the colon still separates.
INSTANTIATE_TEST_SUITE_P(
    Paths, TitleFromPath,
    testing::Values(PathCase{"backslashes", "D:\\music\\song.s98", " [ song.s98]"},
                    PathCase{"slashes", "d:/a/b.s98", " [ b.s98]"},
                    PathCase{"driveColon", "E:SONG.S98", " [ SONG.S98]"},
                    PathCase{"endsInSeparator", "song\\", " [ ]"},
                    // 0x95 0x5C is one double-byte character; its second byte is no separator.
                    PathCase{"doubleByteTrail5C", "x\\\x95\x5C.s98", " [ \x95\x5C.s98]"},
                    // A UTF-8 folder name: its last byte (0x82) reads as a lead byte, but the
                    // slash after it is no trail byte.
                    PathCase{"utf8FolderName", "\xE3\x81\x82/song.s98", " [ song.s98]"},
                    PathCase{"leadByteBeforeColon", "\x95:song.s98", " [ song.s98]"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(SongTitle, MadeFromThePathIsAppendedToTheBufferText) {
  SongFolder folder;
  EXPECT_EQ(titleOf(folder.put("song.s98", kUntitled), "Now: "), "Now:  [ song.s98]");
}

// With capacity 256, 249 bytes of text, 3 of " [ ", the 2-byte character, the bracket and the zero
// fill the buffer exactly, leaving nothing for "song.s98".
TEST(SongTitle, MadeFromThePathIsCutToTheBufferKeepingTheBracket) {
  SongFolder folder;
  const std::string path = folder.put("\x88\x9Fsong.s98", kUntitled);
  const std::string before(249, 'a');
  EXPECT_EQ(titleOf(path, before), before + " [ \x88\x9F]");
  // One byte less leaves no room for the double-byte character, which is not split.
  EXPECT_EQ(titleOf(path, before + "a"), before + "a [ ]");
}

TEST(SongTitle, StoredTitleReplacesTheBufferText) {
  SongFolder folder;
  EXPECT_EQ(titleOf(folder.put("t.s98", S98Writer().title("Opening").end().image()), "old"),
            "Opening");
  EXPECT_EQ(titleOf(folder.put("e.s98", S98Writer().title("").end().image()), "old"), "");
}

TEST(SongTitle, StoredTitleIsCutAtACharacterBoundary) {
  SongFolder folder;
  const std::string long300(300, 'T');
  EXPECT_EQ(titleOf(folder.put("a.s98", S98Writer().title(long300).end().image())),
            std::string(255, 'T'));
  // The lead byte would take index 254, the last before the terminator, and its trail byte would
  // not fit. The whole character goes, and the text ends there although one byte stays free.
  const std::string straddling = std::string(254, 'T') + "\x88\x9F" + "tail";
  EXPECT_EQ(titleOf(folder.put("b.s98", S98Writer().title(straddling).end().image())),
            std::string(254, 'T'));
  // Capacity 4 holds three bytes and the zero: the double-byte character and "x".
  EXPECT_EQ(titleOf(folder.put("c.s98", S98Writer().title("\x88\x9Fxyz").end().image()), "", 4),
            "\x88\x9Fx");
}

TEST(SongTitle, StoredTitleStopsAtTheImageEnd) {
  SongFolder folder;
  Bytes noZero = s98Header(28, 28, 0);
  noZero.insert(noZero.end(), {0xFD, 'X', 'Y', 0x88});
  // The title offset, at byte 16 of the header, points at the 'X'. No zero follows, so the image's
  // end stops the title, and the lone lead byte there is kept.
  putLe32(noZero, 16, 29);
  EXPECT_EQ(titleOf(folder.put("a.s98", noZero)), "XY\x88");
  Bytes pastEnd = kUntitled;
  // An offset beyond the image still counts as a stored title: the result is empty, neither "old"
  // nor a name made from the path.
  putLe32(pastEnd, 16, 4000);
  EXPECT_EQ(titleOf(folder.put("b.s98", pastEnd), "old"), "");
}

TEST(SongTitle, OfACompressedImageComesFromTheInflatedImage) {
  SongFolder folder;
  const Bytes image = S98Writer().title("Inflated").wait(1).end().image();
  EXPECT_EQ(titleOf(folder.put("z.s98", zlibImageFile(image))), "Inflated");
}

TEST(SongInfo, UnloadableFileLeavesTitleAndLengthAlone) {
  // Title and length start with recognisable values, so a write on the failure path would show.
  char title[16] = "kept";
  int32_t length = 1234;
  EXPECT_EQ(getSongInfo("/nonexistent/x.s98", title, sizeof title, &length, kDefaultSongSettings), 0);
  EXPECT_STREQ(title, "kept");
  EXPECT_EQ(length, 1234);
}

struct LengthCase {
  const char* name;
  Bytes image;
  int32_t expectedMs;
  friend void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }
};

// Each wait carries the count FF FF FF FF 0F, seven bits a byte with the lowest first: 0xFFFFFFFF.
// At 10 ms a tick, even one such wait exceeds INT32_MAX milliseconds, so the expected length is
// held at that limit.
Bytes manyLongestWaits(int count) {
  S98Writer writer;
  for (int i = 0; i < count; ++i) writer.raw({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  return writer.end().image();
}

class SongLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SongLength, CountsWaitsUpToTheFirstEndByte) {
  SongFolder folder;
  int32_t length = -1;
  // A null title with capacity 0 asks for the length alone, and the call must still succeed.
  ASSERT_EQ(getSongInfo(folder.put("s.s98", GetParam().image).c_str(), nullptr, 0, &length, kDefaultSongSettings), 1);
  EXPECT_EQ(length, GetParam().expectedMs);
}

// A tick is 10 ms here. In loopNotFollowed, 1 + 130 ticks give 1310: the loop stretch counts once
// and the 9 ticks after the end byte not at all. In noEndByte the last wait's count breaks off
// after 0x80, which announces another byte, so only the first 3 ticks count.
INSTANTIATE_TEST_SUITE_P(
    Streams, SongLength,
    testing::Values(
        LengthCase{"ticksAndCountZero", S98Writer().wait(1).wait(1).wait(2).end().image(), 40},
        LengthCase{"endAtOnce", S98Writer().end().wait(5).image(), 0},
        LengthCase{"writesAlone", S98Writer().write(0x28, 1).write(0x110, 2).end().image(), 0},
        LengthCase{"loopNotFollowed",
                   S98Writer().wait(1).markLoop().wait(130).end(0x53).wait(9).image(), 1310},
        LengthCase{"noEndByte", S98Writer().wait(3).write(0x28, 1).raw({0xFE, 0x80}).image(), 30},
        LengthCase{"dataOffsetPastEnd", [] {
                     Bytes image = S98Writer().wait(3).end().image();
                     // Byte 20 of the header holds the offset of the stream. With it beyond the
                     // image there is nothing to count, yet the file still loads and reports
                     // length 0.
                     putLe32(image, 20, 1000);
                     return image;
                   }(), 0},
        LengthCase{"beyondInt32", manyLongestWaits(50), INT32_MAX}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });
}  // namespace
