// The chip a song replays into, as the song sees it: three operations and the context they work
// on. The song's caller hands one to the song before starting it (setSongChip); the module
// hands its one SoundChip, a test may hand a chip that records what it is asked.
#pragma once
#include <cstdint>

struct SongChip {
  // Back to the reset state: no voice sounds, register 0x29 = 0x1F; the output rate, the
  // section volumes and the rhythm samples are kept.
  void (*reset)(void* context);
  // Register write, effective before the next mix: 0x000-0x0FF the first bank, 0x100 + r
  // register r of the second bank.
  void (*write)(void* context, uint32_t address, uint32_t data);
  // Adds `frames` stereo frames (left, right pairs of 32-bit samples) to `buffer` and moves the
  // chip's time on by exactly that much. Never clears the buffer.
  void (*mix)(void* context, int32_t* buffer, int32_t frames);
  void* context;
};
