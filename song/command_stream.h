// Reading one command of an S98 command stream, bounded by the image: the one decoder shared by
// replay, seeking and the length measure, so that every walk keeps the same rules.
#pragma once
#include <cstdint>

#include "song/s98_layout.h"
#include "song/tick_clock.h"

namespace song {

// A wait of more ticks than this would give a frame count (441 a tick) beyond the signed 32-bit
// range, so every wait is clamped to it: about 13.5 hours, far past any logged pause.
constexpr int32_t kMaxWaitTicks = INT32_MAX / 441;

// The most commands one second of song time may hold: the writes, and the waits that end inside
// it, read while song time stands in one second (44,100 output frames, counted from time 0),
// loops included. The command past them reads as an end byte, as a stream cut off there does.
// Replay then costs at most about 30 ms of one core for a second of music (2^18 of the
// costliest writes, about 115 ns each natively), so that every song renders ten times faster
// than it plays or more, and no stream of writes, or of waits too short to move song time on,
// holds the play thread (and with it Play and Stop) for long. A bound on each 10 ms alone let a
// loop come back with its full share every 10 ms, and playing ran 3 to 25 times slower than real
// time. Real songs hold at most about 10^5 writes in a second (an upload of sample memory in
// their first instant); this is 2.6 times that, and as many writes as fill the OPNA's 256 KiB of
// ADPCM memory.
constexpr uint32_t kMostCommandsPerSecond = 262144;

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
// `deviceCount` is the devices that commands can name (s98CommandDevices), not the file's list.
StreamCommand readStreamCommand(const uint8_t* image, uint32_t length, uint32_t offset,
                                uint32_t deviceCount = 1, int32_t maxWaitTicks = kMaxWaitTicks);

// Counts `command`, read at `offset`, against the bound of its second in `commandsInSecond`
// (the commands of the second so far; `endsSecond` tells whether this one is a wait into a later
// second): such a wait sets the count back to 0, and the command that would pass
// kMostCommandsPerSecond reads as an end byte that stays where it is.
StreamCommand boundSecond(const StreamCommand& command, uint32_t offset, bool endsSecond,
                          uint32_t& commandsInSecond);

// The command at `offset` as every walk of a song's stream reads it: to the devices the layout's
// commands name (s98CommandDevices), waits at most the clock's longest, counted against the bound
// of the second in which song time stands at `ticks`. Replay, seeking, the length measure and
// the player's look at a file all read through it, so that they end a stream at the same place.
StreamCommand readSongCommand(const uint8_t* image, uint32_t length, uint32_t offset,
                              const S98Layout& layout, const TickClock& clock, uint64_t ticks,
                              uint32_t& commandsInSecond);

}  // namespace song
