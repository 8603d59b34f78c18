// Reading one command of an S98 command stream, bounded by the image: the one decoder shared by
// replay, seeking and the length measure, so that every walk keeps the same rules.
#pragma once
#include <cstdint>

namespace song {

// A wait of more ticks than this would give a frame count (441 a tick) beyond the signed 32-bit
// range, so every wait is clamped to it: about 13.5 hours, far past any logged pause.
constexpr int32_t kMaxWaitTicks = INT32_MAX / 441;

// The most commands one instant may hold: the writes, and the waits that end inside it, of one
// 10 ms stretch of song time (tick_clock.h; in a version 0 file, the commands between two waits).
// Every command of an instant is read within one render call, so a stream of writes (or of
// waits too short to move song time on) without a longer wait would hold the play thread, and
// with it Play and Stop, for as long as it runs. Real songs hold at most about 10^5 writes in
// one instant (uploads of sample memory).
constexpr uint32_t kMaxWritesPerInstant = 4194304;

enum class StreamCommandKind { write, wait, end };

struct StreamCommand {
  StreamCommandKind kind;
  uint32_t address;  // write: 0x000-0x0FF first bank, 0x100 + r second bank
  uint32_t data;     // write: the data byte
  int32_t ticks;     // wait: 1 to the longest wait allowed
  uint32_t next;     // offset of the following command; for an end, the end's own offset
  uint32_t device;   // write: the device written, 0 for the first
};

// Decodes the command at `offset` of an image of `length` bytes, reading nothing at or past
// `length`. Any point where the stream would leave the image reads as an end byte that stays
// where it is: an offset at or beyond the end, and a write or a wait count cut off by the end.
// Count bits beyond bit 31 cannot change the outcome, since such a count is clamped anyway: a
// count with any of them set saturates to `maxWaitTicks`, and every count byte is stepped over.
//
// Writes: command 2n writes the first bank of device n, 2n + 1 its second bank. A write to a
// device at or beyond `deviceCount`, and every byte from 0x80 to 0xFD, reads as an end byte; so
// with one device (every version 0 file) exactly 0x00 and 0x01 write and 0x02 to 0xFD end.
StreamCommand readStreamCommand(const uint8_t* image, uint32_t length, uint32_t offset,
                                uint32_t deviceCount = 1, int32_t maxWaitTicks = kMaxWaitTicks);

// Counts `command`, read at `offset`, against its instant's bound in `writesInInstant` (the
// commands of the instant so far; `endsInstant` tells whether this one is a wait into a later
// instant): such a wait sets the count back to 0, and the command that would pass
// kMaxWritesPerInstant reads as an end byte that stays where it is, as a stream cut off there does.
StreamCommand boundInstant(const StreamCommand& command, uint32_t offset, bool endsInstant,
                           uint32_t& writesInInstant);

}  // namespace song
