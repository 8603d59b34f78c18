// write-hostile-songs FOLDER: the files that cost the player most among those it accepts, for
// bench/hostile_speed.sh. Each stream holds as much work as a second may (2^18 commands, loops
// included, song/command_stream.h) of its costliest kind, or as many devices as play at once,
// every section of each sounding; beside them, the files that once made playing or listing slow
// (a loop of 10^6 writes in one wait, a tick of a few nanoseconds, 100,000 tags), which the
// bounds now cut short or list in linear time.
#include <cstdio>
#include <string>

#include "support/s98_later.h"
#include "support/s98_writer.h"

namespace {

constexpr uint32_t kOpnaType = 4;
// Commands of one 10 ms pass that, a hundred times a second, stay just within the bound.
constexpr int kCommandsPerPass = 2600;

// Every section of an OPNA sounding: six FM channels with the LFO, the three SSG tones with
// noise and the envelope, the six rhythm instruments, and ADPCM-B repeating 4 KiB of memory.
void soundEverySection(S98Writer& song, uint32_t device) {
  auto write = [&](uint32_t address, uint32_t data) {
    song.writeTo(device, address, uint8_t(data));
  };
  write(0x22, 0x0F);
  write(0x29, 0x9F);
  for (uint32_t bank : {0x000u, 0x100u}) {
    for (uint32_t channel = 0; channel < 3; ++channel) {
      write(bank + 0xA4 + channel, 0x22);
      write(bank + 0xA0 + channel, 0x69);
      write(bank + 0xB0 + channel, 0x07);
      write(bank + 0xB4 + channel, 0xF7);
      for (uint32_t slot = 0; slot < 16; slot += 4) {
        write(bank + 0x30 + slot + channel, 0x71);
        write(bank + 0x40 + slot + channel, 0x00);
        write(bank + 0x50 + slot + channel, 0x1F);
        write(bank + 0x60 + slot + channel, 0x80);
        write(bank + 0x80 + slot + channel, 0x0F);
      }
    }
  }
  for (uint32_t channel : {0u, 1u, 2u, 4u, 5u, 6u}) write(0x28, 0xF0 | channel);
  const uint32_t ssg[][2] = {{0x00, 0x20}, {0x02, 0x30}, {0x04, 0x40}, {0x06, 0x01},
                             {0x07, 0x30}, {0x08, 0x10}, {0x09, 0x0F}, {0x0A, 0x0F},
                             {0x0B, 0x10}, {0x0D, 0x0E}};
  for (const auto& pair : ssg) write(pair[0], pair[1]);
  write(0x11, 0x3F);
  for (uint32_t instrument = 0x18; instrument <= 0x1D; ++instrument) write(instrument, 0xDF);
  write(0x10, 0x3F);
  const uint32_t upload[][2] = {{0x100, 0x01}, {0x101, 0x02}, {0x102, 0x00}, {0x103, 0x00},
                                {0x104, 0xFF}, {0x105, 0x00}, {0x10C, 0xFF}, {0x10D, 0xFF},
                                {0x100, 0x60}};
  for (const auto& pair : upload) write(pair[0], pair[1]);
  for (uint32_t i = 0; i < 4096; ++i) write(0x108, (i * 37) & 0xFF);
  const uint32_t play[][2] = {{0x100, 0x00}, {0x110, 0x00}, {0x102, 0x00}, {0x103, 0x00},
                              {0x104, 0x7F}, {0x105, 0x00}, {0x109, 0xFF}, {0x10A, 0xFF},
                              {0x10B, 0xFF}, {0x101, 0xC0}, {0x100, 0xB0}};
  for (const auto& pair : play) write(pair[0], pair[1]);
}

// A loop of writes to the stereo and LFO-sensitivity registers, the costliest to write, across
// `devices` devices, and a wait of one tick; `writes` a pass.
void denseWrites(S98Writer& song, uint32_t devices, int writes) {
  song.markLoop();
  for (int i = 0; i < writes; ++i) {
    const uint32_t address = 0xB4 + uint32_t(i / 4) % 3;
    song.writeTo(uint32_t(i) % devices, address, uint8_t(0xC0 | ((i * 7) & 0x37)));
  }
  song.wait(1).end();
}

LaterLayout opnas(uint32_t count) {
  LaterLayout layout;
  layout.devices.assign(count, {kOpnaType, 7987200, 0});
  return layout;
}

bool save(const std::string& folder, const char* name, const Bytes& image) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written =
      file != nullptr && std::fwrite(image.data(), 1, image.size(), file) == image.size();
  return file != nullptr && std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-hostile-songs FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool saved = true;

  S98Writer writes;
  denseWrites(writes, 1, kCommandsPerPass - 1);
  saved = saved && save(folder, "dense-writes.s98", writes.image());

  // Waits of one tick, 260,000 a second.
  S98Writer waits;
  waits.markLoop();
  for (int i = 0; i < kCommandsPerPass; ++i) waits.wait(1);
  LaterLayout fineTicks;
  fineTicks.tickNumerator = 1;
  fineTicks.tickDenominator = kCommandsPerPass * 100;
  saved = saved && save(folder, "dense-waits.s98", rewriteAsLater(waits.end().image(), fineTicks));

  // Four OPNAs, every section sounding, and the costliest writes beside them; the set-up's
  // writes count in the first second, so a pass holds fewer.
  S98Writer chips;
  for (uint32_t device = 0; device < 4; ++device) soundEverySection(chips, device);
  denseWrites(chips, 4, kCommandsPerPass - 201);
  saved = saved && save(folder, "dense-chips.s98", rewriteAsLater(chips.image(), opnas(4)));

  // What the bounds cut short: a loop of 10^6 writes in one wait, and 9,000 waits a frame.
  S98Writer instant;
  instant.markLoop();
  for (int i = 0; i < 1000000; ++i) instant.write(0x10, 0);
  saved = saved && save(folder, "looped-instant.s98", instant.wait(1).end().image());
  S98Writer tiny;
  tiny.markLoop();
  for (int i = 0; i < 9000; ++i) tiny.wait(1);
  LaterLayout tinyTicks;
  tinyTicks.tickNumerator = 1;
  tinyTicks.tickDenominator = 44100 * 9000;
  saved = saved && save(folder, "tiny-tick.s98", rewriteAsLater(tiny.end().image(), tinyTicks));

  // 100,000 distinct tags.
  LaterLayout tagged;
  tagged.hasTags = true;
  for (int i = 0; i < 100000; ++i) {
    tagged.tags += "name" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
  }
  S98Writer tagSong;
  tagSong.write(0x28, 0x00).wait(100).end();
  saved = saved && save(folder, "tags-100000.s98", rewriteAsLater(tagSong.image(), tagged));

  if (!saved) {
    std::fprintf(stderr, "write-hostile-songs: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
