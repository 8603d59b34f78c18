// The chip a song replays into, as the song sees it: three operations and the context they work
// on, and three more for files with other devices than one PC-98 OPNA. The song's caller hands
// one to the song before starting it (setSongChip); the module hands its one SoundChip, a test
// may hand a chip that records what it is asked.
#pragma once
#include <cstdint>

namespace song {

// What a song asks of a chip for one of its devices.
struct SongChipSetup {
  uint32_t clock;         // the OPN-equivalent clock: 3993600 Hz for a PC-98 OPNA
  uint8_t ssgMutedLeft;   // SSG channels kept off the left side (bit k: channel k)
  uint8_t ssgMutedRight;  // and off the right side; both 0 on a YM2608's mono SSG
};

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

  // The three below are called when a song starts or stops, never while it renders; each may
  // be null, and the song then does without.
  //
  // Plays on as `setup` asks, keeping output rate, volumes and samples; the song resets the
  // chip afterwards. The setup the chip already has changes nothing and allocates nothing.
  // False when it cannot. Null: the chip plays every device at its own clock.
  bool (*setUp)(void* context, const SongChipSetup& setup);
  // Another chip with this one's output rate, volumes and rhythm samples, set up as `setup`
  // asks, into `made`; false when none can be had. Null: a song plays its first device only.
  bool (*makeChip)(void* context, const SongChipSetup& setup, SongChip* made);
  // Frees a chip that makeChip made; called with the made chip's own context.
  void (*release)(void* context);
};

}  // namespace song
