// The stress and leak programs' files, built with the test fixtures' S98 writer.
#include "stress_files.h"

#include <cstdio>

#include "support/s98_writer.h"

namespace {

// A short tune: an FM voice and an SSG tone keyed on and off over `ticks` ticks.
S98Writer tune(const std::string& title, uint32_t ticks) {
  // Sets up one FM channel (four operators and its key-on) and one SSG tone, holds them for the
  // first half of the ticks, then silences both. No end byte is added here, so callers can append
  // a loop section before calling end().
  S98Writer writer;
  // An empty title leaves the title field unset instead of storing an empty string, which is what
  // the untitled fixture needs.
  if (!title.empty()) writer.title(title);
  writer.write(0x22, 0x00).write(0xB0, 0x07).write(0xB4, 0xC0);
  for (uint32_t op : {0x30u, 0x34u, 0x38u, 0x3Cu}) writer.write(op, 0x01);
  for (uint32_t op : {0x40u, 0x44u, 0x48u, 0x4Cu}) writer.write(op, 0x10);
  for (uint32_t op : {0x50u, 0x54u, 0x58u, 0x5Cu}) writer.write(op, 0x1F);
  writer.write(0xA4, 0x22).write(0xA0, 0x69).write(0x28, 0xF0);
  writer.write(0x00, 0x40).write(0x01, 0x01).write(0x07, 0x3E).write(0x08, 0x0C);
  // The second wait takes the remainder, so the two always add up to ticks: 150 gives 75 and 75,
  // 81 would give 40 and 41. ticks must be at least 2, because wait() throws on zero.
  writer.wait(ticks / 2).write(0x28, 0x00).write(0x08, 0x00).wait(ticks - ticks / 2);
  return writer;
}

// Works on its own copy, so one good image can feed several damaged fixtures. The index is not
// checked and must lie inside the bytes.
Bytes withByte(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Keeps the first length bytes; length must not exceed the size.
Bytes cut(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

// True only when every byte was written and the close succeeded. The close comes first in the last
// expression so that the file is closed even after a short write, and its result counts because
// buffered bytes may reach the disk only then.
bool writeFile(const std::string& path, const Bytes& contents) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool complete = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  return std::fclose(file) == 0 && complete;
}

}  // namespace

std::vector<FixtureFile> fixtureFiles() {
  const Bytes song = tune("Stress plain", 150).end().image();
  // 40 ticks of tune before the loop point and 40 inside the loop make 80 ticks, listed below as
  // 800 ms, so one pass of the loop is counted at 10 ms a tick.
  const Bytes looping = [] {
    S98Writer writer = tune("Stress loop", 40);
    writer.markLoop().write(0x28, 0xF0).wait(20).write(0x28, 0x00).wait(20).end();
    return writer.image();
  }();
  const Bytes longSong = tune("Stress long", 6000).end().image();
  const Bytes untitled = tune("", 80).end().image();
  const Bytes gzipSong = gzipBytes(song);
  const Bytes zlibSong = zlibImageFile(song);
  // The last three bytes are the final 75-tick wait (0xFE and one count byte) and the end byte, so
  // the stream stops right after the key-off writes with no end command.
  const Bytes cutStream = cut(song, song.size() - 3);
  // The loop section holds writes but no wait, so repeating it never advances time. The expected
  // 20 ms come from the 2 ticks before the loop point.
  const Bytes writesOnlyLoop = S98Writer().title("no wait in the loop").wait(2).markLoop()
                                   .write(0x28, 0xF0).write(0x28, 0x00).end().image();
  // Both count bytes have the continuation bit set, so the image runs out while the wait count is
  // still being read.
  const Bytes unendedCount = S98Writer().wait(3).raw({0xFE, 0x80, 0x80}).image();
  // Six full groups of seven bits and a seventh group make a 43-bit count, more than 32 bits can
  // hold.
  const Bytes overlongCount = S98Writer().raw({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})
                                  .wait(1).end().image();

  // Damage is aimed at single header fields: byte 27 is the top byte of the loop offset, byte 19
  // that of the title offset, byte 3 the version digit. The length 27 is one short of the 28-byte
  // header. In the gzip file, size - 6 falls in the stored CRC, which occupies the first four of
  // the last eight bytes; the XOR guarantees a changed value.
  return {
      {"plain.s98", FixtureKind::playable, song, "Stress plain", 1500},
      {"gzip.s98", FixtureKind::playable, gzipSong, "Stress plain", 1500},
      {"tar-gzip.s98", FixtureKind::playable, inForm(song, S98Form::tarGzip), "Stress plain", 1500},
      {"zlib-image.s98", FixtureKind::playable, zlibSong, "Stress plain", 1500},
      {"gzip-zlib-image.s98", FixtureKind::playable, gzipBytes(zlibSong), "Stress plain", 1500},
      {"loop.s98", FixtureKind::playable, looping, "Stress loop", 800},
      {"long.s98", FixtureKind::playable, inForm(longSong, S98Form::gzip), "Stress long", 60000},
      {"untitled.s98", FixtureKind::playable, untitled, " [ untitled.s98]", 800},
      {"writes-only-loop.s98", FixtureKind::playable, writesOnlyLoop, "no wait in the loop", 20},

      {"cut-stream.s98", FixtureKind::damaged, cutStream, "", 0},
      {"cut-write.s98", FixtureKind::damaged, S98Writer().wait(2).raw({0x00, 0x28}).image(), "", 0},
      {"unended-count.s98", FixtureKind::damaged, unendedCount, "", 0},
      {"overlong-count.s98", FixtureKind::damaged, overlongCount, "", 0},
      {"data-beyond.s98", FixtureKind::damaged, s98Header(0, 0x7FFFFFF0, 0), "", 0},
      {"loop-beyond.s98", FixtureKind::damaged, withByte(looping, 27, 0x40), "", 0},
      {"title-beyond.s98", FixtureKind::damaged, withByte(song, 19, 0x80), "", 0},
      {"title-unended.s98", FixtureKind::damaged,
       [] {
         // Title and data both start at 28, and the 40 letters contain no zero byte, so the title
         // has no terminator before the image ends.
         Bytes bytes = s98Header(28, 28, 0);
         bytes.insert(bytes.end(), 40, 'A');
         return bytes;
       }(),
       "", 0},

      {"empty.s98", FixtureKind::rejected, Bytes(), "", 0},
      {"one-byte.s98", FixtureKind::rejected, Bytes{0x53}, "", 0},
      {"short-header.s98", FixtureKind::rejected, cut(song, 27), "", 0},
      {"version-1.s98", FixtureKind::rejected, withByte(song, 3, '1'), "", 0},
      {"plain-tar.s98", FixtureKind::rejected, inForm(song, S98Form::tar), "", 0},
      {"gzip-cut-header.s98", FixtureKind::rejected, cut(gzipSong, 6), "", 0},
      {"gzip-cut-data.s98", FixtureKind::rejected, cut(gzipSong, gzipSong.size() / 2), "", 0},
      {"gzip-bad-check.s98", FixtureKind::rejected,
       withByte(gzipSong, gzipSong.size() - 6, uint8_t(gzipSong[gzipSong.size() - 6] ^ 0x55)), "",
       0},
      {"gzip-short-content.s98", FixtureKind::rejected, gzipBytes(cut(song, 15)), "", 0},
      {"gzip-not-s98.s98", FixtureKind::rejected, gzipBytes(Bytes(300, 'x')), "", 0},
      {"zlib-overlong.s98", FixtureKind::rejected, zlibImageFile(song, uint32_t(song.size() - 1)),
       "", 0},
      {"zlib-cut.s98", FixtureKind::rejected, cut(zlibSong, zlibSong.size() - 8), "", 0},
      {"zlib-garbage.s98", FixtureKind::rejected,
       [&] {
         // The header promises 4096 inflated bytes, but what follows at offset 28 is not a zlib
         // stream.
         Bytes bytes = s98Header(0, 28, 0, 4096);
         bytes.insert(bytes.end(), 64, 0xA5);
         return bytes;
       }(),
       "", 0},
  };
}

std::vector<Fixture> writeFixtures(const std::string& folder) {
  std::vector<Fixture> fixtures;
  for (const FixtureFile& file : fixtureFiles()) {
    const std::string path = folder + file.name;
    // One failed write drops the whole list, so a caller never runs with a partial set.
    if (!writeFile(path, file.contents)) return {};
    fixtures.push_back({path, file.kind, file.title, file.lengthMs});
  }
  // The file name is 254 characters, just within the usual 255 limit for one name, while the
  // folder in front takes the whole path beyond 255.
  const std::string longPath = folder + std::string(250, 'L') + ".s98";
  // The contents are those of plain.s98, the first entry. A system that refuses the long path
  // simply leaves this fixture out.
  if (writeFile(longPath, fixtureFiles().front().contents)) {
    fixtures.push_back({longPath, FixtureKind::longName, "", 0});
  }
  fixtures.push_back({folder + "no-such-file.s98", FixtureKind::missing, "", 0});
  fixtures.push_back({folder + "no-such-folder/song.s98", FixtureKind::missing, "", 0});
  // The folder itself is a name that exists but cannot be read as a file.
  fixtures.push_back({folder, FixtureKind::missing, "", 0});
  return fixtures;
}
