// The stream: 0x00/0x01 a d register writes, 0xFF one tick, 0xFE n (7-bit groups) n + 2 ticks,
// anything else ends it.
#include "s98_reading.h"

namespace {
// Turns an S98 image into a ReadSong: it checks the signature, reads three little-endian offsets
// and walks the stream once. A running tick stamps each logged write, and writesTo() filters that
// log by address. `ok` is set only at an end byte, so a cut-off stream returns what was read with
// `ok` false.
uint32_t word(const std::vector<uint8_t>& image, size_t at) {
  return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
}
}  // namespace

ReadSong readSong(const std::vector<uint8_t>& image) {
  ReadSong song;
  if (image.size() < 28 || image[0] != 'S' || image[1] != '9' || image[2] != '8' || image[3] != '0')
    return song;
  uint32_t titleOffset = word(image, 16);
  song.dataOffset = word(image, 20);
  song.loopOffset = word(image, 24);
  if (titleOffset)
    for (size_t i = titleOffset; i < image.size() && image[i]; ++i) song.title += static_cast<char>(image[i]);
  uint32_t tick = 0;
  size_t at = song.dataOffset;
  while (at < image.size()) {
    // Tested before the command is decoded, so an offset that falls inside a command leaves
    // loopTick at -1.
    if (song.loopOffset && at == song.loopOffset) song.loopTick = tick;
    uint8_t command = image[at];
    if (command <= 0x01) {
      if (at + 2 >= image.size()) return song;
      song.writes.push_back({tick, (command ? 0x100u : 0u) + image[at + 1], image[at + 2]});
      at += 3;
    } else if (command == 0xFF) {
      ++tick, ++at;
    } else if (command == 0xFE) {
      uint32_t count = 0;
      int shift = 0;
      do {
        if (++at >= image.size()) return song;
        // The lowest group comes first: 0x81 0x01 gives 1 + (1 << 7) = 129, a wait of 131 ticks.
        count |= (image[at] & 0x7Fu) << shift;
        shift += 7;
      } while (image[at] & 0x80);
      ++at;
      tick += count + 2;
    } else {
      song.endTick = tick;
      song.ok = true;
      return song;
    }
  }
  return song;
}

std::vector<LoggedWrite> writesTo(const ReadSong& song, uint32_t address) {
  std::vector<LoggedWrite> found;
  for (const LoggedWrite& w : song.writes)
    if (w.address == address) found.push_back(w);
  return found;
}
