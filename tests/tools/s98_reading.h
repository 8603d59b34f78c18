// Reads back what the composer wrote: the header fields, the title, and every register write
// with the tick it happens at, walking the command stream as replay does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LoggedWrite {
  uint32_t tick;
  uint32_t address;  // 0x000-0x1FF
  uint8_t data;
};

struct ReadSong {
  bool ok = false;          // the image is well formed and ends with an end byte
  std::string title;
  uint32_t dataOffset = 0, loopOffset = 0;
  uint32_t endTick = 0;     // ticks of all waits up to the end byte
  int64_t loopTick = -1;    // tick of the command at the loop offset; -1: none or not on a command
  std::vector<LoggedWrite> writes;
};

ReadSong readSong(const std::vector<uint8_t>& image);

// The writes to `address`, in order.
std::vector<LoggedWrite> writesTo(const ReadSong& song, uint32_t address);
