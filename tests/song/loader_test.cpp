// loadSong: every accepted outer form gives the same image; every refused file gives null and
// leaves no file open (leaks are caught by the sanitizer build).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "song/file_content.h"
#include "song/song.h"
#include "song_folder.h"
#include "support/s98_writer.h"

using namespace song;

namespace {
// Copies imageLength bytes out of the song, so the result outlives player.destroy, and comparing
// it with an expected image checks the length as well as the content.
Bytes imageOf(const Song* song) {
  return Bytes(song->songImage, song->songImage + song->imageLength);
}

// An image with a title, 40 groups of two writes and a one-tick wait, and a loop point after the
// last group. The title also fixes the offsets that LoaderForms expects, so changing its length
// changes them.
Bytes busyImage() {
  S98Writer writer;
  writer.title("Busy");
  for (int i = 0; i < 40; ++i) writer.write(0x28, uint8_t(i)).write(0x110, uint8_t(i)).wait(1);
  return writer.markLoop().wait(3).end().image();
}

struct AcceptedForm {
  const char* name;
  S98Form form;
  // googletest finds this by argument-dependent lookup and prints the case's name in a failure
  // message instead of the raw bytes of the struct.
  friend void PrintTo(const AcceptedForm& form, std::ostream* out) { *out << form.name; }
};

class LoaderForms : public testing::TestWithParam<AcceptedForm> {};

// Loads the same image from each outer form and compares it with the bytes that went in, then
// checks the state of a song that has neither an output nor been started.
TEST_P(LoaderForms, YieldsTheImageDetached) {
  const Bytes image = busyImage();
  TempFile file = writeS98(image, GetParam().form);
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  Bytes loaded = imageOf(song);
  if (GetParam().form == S98Form::tarGzip) {
    // The image runs on to the end of the archive after the member's data.
    ASSERT_GE(loaded.size(), image.size());
    loaded.resize(image.size());
  }
  EXPECT_EQ(loaded, image);
  EXPECT_EQ(song->player.self, song);
  // No play position exists yet: the cursor stays null and both time counters stay zero, since the
  // test never calls start.
  EXPECT_EQ(song->cursor, nullptr);
  EXPECT_EQ(song->timeMs, 0);
  EXPECT_EQ(song->framesOwed, 0);
  // The title starts at 28 and "Busy" takes four bytes and a closing zero, so the commands start
  // at 28 + 5 = 33.
  EXPECT_EQ(song->header.dataOffset, 33u);
  EXPECT_EQ(song->header.titleOffset, 28u);
  // These two queries are answered before setSongOutput or start has been called.
  EXPECT_EQ(song->player.sampleRate(song), 44100);
  EXPECT_EQ(song->player.priorityIndex(song), 3);
  song->player.destroy(song);
}

INSTANTIATE_TEST_SUITE_P(
    AllForms, LoaderForms,
    testing::Values(AcceptedForm{"plain", S98Form::plain}, AcceptedForm{"gzip", S98Form::gzip},
                    AcceptedForm{"tarGzip", S98Form::tarGzip},
                    AcceptedForm{"zlibImage", S98Form::zlibImage}),
    [](const testing::TestParamInfo<AcceptedForm>& info) { return std::string(info.param.name); });

TEST(Loader, KeepsTheStoredHeaderOfACompressedImage) {
  const Bytes image = busyImage();
  TempFile file = writeS98(image, S98Form::zlibImage);
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  // The song's header still holds the inflated size stored in the file, here the full length of
  // the plain image.
  EXPECT_EQ(song->header.inflatedSize, image.size());
  song->player.destroy(song);
}

TEST(Loader, GzipHoldingACompressedImageIsUnwrappedThenInflated) {
  const Bytes image = busyImage();
  // Two layers: the image is packed as a zlib image file first and that whole file is then
  // gzipped, so loading has to undo them in the reverse order.
  TempFile file(gzipBytes(zlibImageFile(image)));
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(imageOf(song), image);
  song->player.destroy(song);
}

TEST(Loader, GzipContentLargerThanManyGrowthStepsArrivesWhole) {
  S98Writer writer;
  // Registers run through 0 to 0x1FF and the data wraps at 256 (i = 37 gives 259, stored as 3), so
  // neighbouring groups differ and a misplaced piece shows in the comparison.
  for (int i = 0; i < 60000; ++i) writer.write(uint32_t(i % 0x200), uint8_t(i * 7)).wait(1);
  const Bytes image = writer.end().image();
  TempFile file = writeS98(image, S98Form::gzip);
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(imageOf(song), image);
  song->player.destroy(song);
}

// Content of exactly the bound: an S98 image padded with end bytes, which must still load.
Bytes imageOfLength(size_t length) {
  Bytes image = S98Writer().wait(1).end().image();
  // The padding follows the image's own end byte, so it adds length but no commands. A length
  // below that of the small image would cut it instead.
  image.resize(length, kEndByte);
  return image;
}

TEST(Loader, ContentOfTheWholeBoundLoadsInEveryForm) {
  const Bytes image = imageOfLength(kMaxSongContentBytes);
  for (S98Form form : {S98Form::plain, S98Form::gzip}) {
    TempFile file = writeS98(image, form);
    Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
    ASSERT_NE(song, nullptr) << int(form);
    EXPECT_EQ(song->imageLength, kMaxSongContentBytes);
    // The length and the first 64 bytes stand for the whole here; the padding is not compared.
    EXPECT_EQ(std::memcmp(song->songImage, image.data(), 64), 0);
    song->player.destroy(song);
  }
  // Here only the size stated in the header is at the bound; the data inflates to 1000 bytes, and
  // imageLength must follow the data.
  TempFile zlib(zlibImageFile(imageOfLength(1000), kMaxSongContentBytes));
  Song* song = loadSong(zlib.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->imageLength, 1000u);
  song->player.destroy(song);
}

// The stated inflated size is an upper limit, not an exact length: 1000 too many still loads,
// while the case zlibOverInflatedSize states one byte too few and is refused.
TEST(Loader, ImageInflatingToLessThanInflatedSizeKeepsItsOwnLength) {
  const Bytes image = busyImage();
  TempFile file(zlibImageFile(image, uint32_t(image.size()) + 1000));
  Song* song = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(imageOf(song), image);
  song->player.destroy(song);
}

TEST(Loader, TwoLoadsOfOneFileAreIndependent) {
  const Bytes image = busyImage();
  TempFile file = writeS98(image, S98Form::gzip);
  Song* first = loadSong(file.path().c_str(), kDefaultSongSettings);
  Song* second = loadSong(file.path().c_str(), kDefaultSongSettings);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->songImage, second->songImage);
  // The first song goes before the second is read, so an image shared between them would already
  // be released at the comparison.
  first->player.destroy(first);
  EXPECT_EQ(imageOf(second), image);
  second->player.destroy(second);
}

// Takes the bytes by value, so the shared constants below stay intact, and at() throws on an
// offset past the end rather than writing there.
Bytes withByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

Bytes cutTo(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// Content of the given length that begins with `start`, cut to fit, and is filled up with 0x11.
// With "S980" the magic is right and the content is merely short.
Bytes gzipOf(size_t length, const char* start) {
  Bytes content(length, 0x11);
  std::memcpy(content.data(), start, std::min(length, std::strlen(start)));
  return gzipBytes(content);
}

// gzip content that holds "S98" at offset 512 but ends right after it: a tar header read past
// its end would find the magic.
Bytes shortTarGzip(size_t contentLength) {
  Bytes content(contentLength, 0);
  // contentLength must be at least 512, or the unsigned difference wraps. 514 leaves "S9" at the
  // end and 513 only "S".
  std::memcpy(content.data() + 512, "S98", contentLength - 512);
  return gzipBytes(content);
}

struct RefusedFile {
  const char* name;
  Bytes contents;
  friend void PrintTo(const RefusedFile& file, std::ostream* out) { *out << file.name; }
};

class LoaderRefuses : public testing::TestWithParam<RefusedFile> {};

// The open files are counted after TempFile has been made, so only what loadSong itself opens can
// change the number.
TEST_P(LoaderRefuses, WithNullAndNothingLeftOpen) {
  TempFile file(GetParam().contents);
  const int before = openFileCount();
  EXPECT_EQ(loadSong(file.path().c_str(), kDefaultSongSettings), nullptr);
  EXPECT_EQ(openFileCount(), before);
}

// Well-formed sources for the damaged cases: most copy one of them and change a single byte or cut
// the end, so the refusal comes from that one change.
const Bytes kGood = S98Writer().wait(1).end().image();
const Bytes kGoodGzip = gzipBytes(busyImage());

// A gzip file ends with a four-byte check sum and a four-byte length, so size - 6 falls in the
// first and size - 2 in the second; the XOR makes sure that the byte really changes. A tar is
// refused when it is not inside gzip, though the same archive in gzip loads. The stated inflated
// sizes tried are one below the real size, one above the bound, and the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Failures, LoaderRefuses,
    testing::Values(
        RefusedFile{"emptyFile", {}}, RefusedFile{"oneByte", {0x53}},
        RefusedFile{"plain27Bytes", cutTo(kGood, 27)},
        RefusedFile{"version1", withByte(kGood, 3, '1')},
        RefusedFile{"notS98", withByte(kGood, 0, 'X')},
        RefusedFile{"plainTar", tarArchive(kGood)},
        RefusedFile{"gzip15Bytes", gzipOf(15, "S980")},
        RefusedFile{"gzip27BytesOfS98", gzipOf(27, "S980")},
        RefusedFile{"gzipNotS98Under512", gzipOf(511, "XYZ")},
        RefusedFile{"gzipTarMagicCutAt514", shortTarGzip(514)},
        RefusedFile{"gzipTarMagicCutAt513", shortTarGzip(513)},
        RefusedFile{"gzipCutInHeader", cutTo(kGoodGzip, 5)},
        RefusedFile{"gzipCutInData", cutTo(kGoodGzip, kGoodGzip.size() / 2)},
        RefusedFile{"gzipBadCheckSum", withByte(kGoodGzip, kGoodGzip.size() - 6,
                                                uint8_t(kGoodGzip[kGoodGzip.size() - 6] ^ 1))},
        RefusedFile{"gzipBadLength", withByte(kGoodGzip, kGoodGzip.size() - 2,
                                              uint8_t(kGoodGzip[kGoodGzip.size() - 2] ^ 1))},
        RefusedFile{"gzipDamagedData", withByte(kGoodGzip, 12, uint8_t(kGoodGzip[12] ^ 0xFF))},
        RefusedFile{"zlibOverInflatedSize",
                    zlibImageFile(busyImage(), uint32_t(busyImage().size()) - 1)},
        RefusedFile{"zlibCutOff", cutTo(zlibImageFile(busyImage()),
                                        zlibImageFile(busyImage()).size() - 5)},
        RefusedFile{"zlibDataOffsetPastEnd", s98Header(0, 5000, 0, 100)},
        RefusedFile{"zlibDamaged", withByte(zlibImageFile(busyImage()), 40, 0x55)},
        RefusedFile{"zlibInflatedSizeOverTheBound",
                    zlibImageFile(busyImage(), kMaxSongContentBytes + 1)},
        RefusedFile{"zlibInflatedSize4GiB", zlibImageFile(busyImage(), 0xFFFFFFFFu)}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// One byte beyond the bound on content, plain and in gzip, and a gzip of end bytes that would
// inflate without end: refused, with nothing left open. (Made here rather than in the table
// above, so that only this test pays for building them.)
TEST(Loader, ContentBeyondTheBoundIsRefused) {
  const Bytes overBound = imageOfLength(kMaxSongContentBytes + 1);
  // The first two begin with a valid image, so only their length can refuse them; the third is end
  // bytes throughout.
  const Bytes files[] = {overBound, gzipBytes(overBound),
                         gzipBytes(Bytes(kMaxSongContentBytes + 1, kEndByte))};
  for (const Bytes& contents : files) {
    TempFile file(contents);
    const int before = openFileCount();
    // The cases have no names, so the file's size tells in a failure which one it was.
    EXPECT_EQ(loadSong(file.path().c_str(), kDefaultSongSettings), nullptr) << contents.size();
    EXPECT_EQ(openFileCount(), before);
  }
}

// A FIFO would block an ordinary open until a writer came, and a device never ends: both are
// refused at once, as files that cannot be read.
TEST(Loader, MissingFileFolderFifoDeviceAndNullNameGiveNull) {
  SongFolder folder;
  const std::string fifo = folder.path() + "/pipe.s98";
  // Asserted because a FIFO that was never made would also give null, as a missing file, and the
  // check below would pass without testing anything.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int before = openFileCount();
  EXPECT_EQ(loadSong("/nonexistent/folder/song.s98", kDefaultSongSettings), nullptr);
  EXPECT_EQ(loadSong(folder.path().c_str(), kDefaultSongSettings), nullptr);
  EXPECT_EQ(loadSong(fifo.c_str(), kDefaultSongSettings), nullptr);
  EXPECT_EQ(loadSong("/dev/zero", kDefaultSongSettings), nullptr);
  EXPECT_EQ(loadSong(nullptr, kDefaultSongSettings), nullptr);
  // One count covers all five attempts, so a handle left open by any of them shows here, though
  // not which one left it.
  EXPECT_EQ(openFileCount(), before);
}
}  // namespace
